/*
 * Reports changes of the stored full-screen setting, each one once, and turns the stored frame
 * rate cap into a frame's length.
 */
#include "app/DisplaySettings.h"

#include "core/SaveKeys.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>

StoredFullScreen::StoredFullScreen(const KeyValueStore& store)
    : stored_(SaveKeys::readFullScreen(store))
{ }

std::optional<bool> StoredFullScreen::changed(const KeyValueStore& store)
{
    const bool now = SaveKeys::readFullScreen(store);
    if (now == stored_)
        return std::nullopt;
    stored_ = now;
    return now;
}

double frameSeconds(const KeyValueStore& store, int targetFrameRate)
{
    const int cap = SaveKeys::readFrameRateCap(store);
    if (cap == 0)
        return 0.0;
    // A target of 60 with a cap of 30 gives 1/30 s; a target below 1 counts as 1, which avoids a
    // division by zero.
    return 1.0 / std::min(std::max(targetFrameRate, 1), cap);
}
