#include "frontend/ClickSound.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

namespace {
// The clip as the library makes it.
constexpr float kPitch = 1.0f;
constexpr float kVolume = 1.0f;
} // namespace

void ClickSound::reflect(ClassBuilder<ClickSound>& c)
{
    c.field("clip", &ClickSound::clip).check([](const ClickSound& click) -> std::string {
        if (click.clip.empty())
            return "needs the click's sound";
        return ClipLibrary::knows(click.clip.name) ? ""
                                                   : "no sound named \"" + click.clip.name + "\"";
    });
    c.op("play", &ClickSound::play);
}

void ClickSound::onStarted()
{
    // Any stored value but 1 is off, as the settings panel's picture shows it.
    if (SaveKeys::read(engine().store(), SaveKeys::kFx) != 1)
        object().setActive(false);
}

void ClickSound::play()
{
    // A bound call reaches a hidden object too.
    if (!isActiveAndEnabled())
        return;
    lastClick_ = engine().audio().play(clip, false, kPitch, kVolume);
}
