#pragma once

#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

// Every key the game keeps in the save store, each with the value a read gets while the key is
// absent. The names are those of the players' saved data: renaming one loses what it holds.
// A read that needs a default of its own (the menu's lives refill) gives it at the store, with
// the key's name.
namespace SaveKeys {

struct IntKey {
    std::string_view name;
    int defaultValue;
};

struct FloatKey {
    std::string_view name;
    float defaultValue;
};

// The campaign: the selected stage, and the highest stage the player may select.
inline constexpr IntKey kCurrentStage {"currentStage", 0};
inline constexpr IntKey kLevelCleared {"levelCleared", 0};

// The wallet, and the lives left: starting a mission costs one.
inline constexpr IntKey kCoins {"coins", 100};
inline constexpr IntKey kLives {"lives", 5};

// Upgrade levels, from 1; a lives refill gives energy + 5, the scope's sway is divided by
// stability, and each breath level adds to kBreathTimer.
inline constexpr IntKey kEnergy {"energy", 1};
inline constexpr IntKey kStability {"stability", 1};
inline constexpr IntKey kBreath {"breath", 1};
// Seconds the player can hold breath.
inline constexpr FloatKey kBreathTimer {"BreathTimer", 10.0f};

// Index of the equipped rifle.
inline constexpr IntKey kGun {"gun", 0};
// Whether the player owns rifle i: 1 under "gun<i>" ("gun0", "gun1", ...), 0 while absent.
// Rifle 0 is free: it counts as owned whatever is stored.
inline constexpr std::string_view kGunOwnedPrefix = "gun";
inline constexpr int kGunOwnedDefault = 0;
inline constexpr int kFreeRifle = 0;

// Settings, 1 on and 0 off: the background sound and the sound effects.
inline constexpr IntKey kSound {"sound", 1};
inline constexpr IntKey kFx {"fx", 1};
// A multiplier on how far a drag on the aiming pad turns the view, within kLookSensitivityRange.
inline constexpr FloatKey kLookSensitivity {"lookSensitivity", 1.0f};
struct FloatRange {
    float min;
    float max;
};
inline constexpr FloatRange kLookSensitivityRange {0.25f, 4.0f};
// The same multiplier while the scope is zoomed in, where it takes the place of the one above.
inline constexpr FloatKey kScopedLookSensitivity {"scopedLookSensitivity", 1.0f};
// 1: a drag or a stick pushed up turns the view down; any other value keeps it the right way up.
inline constexpr IntKey kInvertLook {"invertLook", 0};
// The share of the window's width and height the world is drawn at before it is scaled up to
// the window, within kRenderScaleRange; the UI is always drawn at the window's own size. The
// default holds the full-zoom scope at 60 fps on two software-rendering threads at 1280x720.
inline constexpr FloatKey kRenderScale {"renderScale", 0.5f};
inline constexpr FloatRange kRenderScaleRange {0.25f, 1.0f};
// 1: the window fills the screen; any other value keeps it a window.
inline constexpr IntKey kFullScreen {"fullScreen", 0};
// The most frames a second the window shows: one of kFrameRateCaps, 0 for no cap; any other
// value reads as the default.
inline constexpr IntKey kFrameRateCap {"frameRateCap", 60};
inline constexpr int kFrameRateCaps[] = {30, 60, 0};
// 1: the mission's touch controls are mirrored left-right; any other value keeps them as drawn.
inline constexpr IntKey kLeftHanded {"leftHanded", 0};

// The menu's promotion and rating panels: starts counted for each, whether the player declined
// each, and whether the player went to the store to rate the game.
inline constexpr IntKey kPromoCounter {"promo_counter", 0};
inline constexpr IntKey kPromoNever {"promo_never", 0};
inline constexpr IntKey kRateCounter {"rate_counter", 0};
inline constexpr IntKey kRateNever {"rate_never", 0};
inline constexpr IntKey kRateDone {"rate_done", 0};
// Game openings, and the rating prompt's own state: the opening count from which it asks
// (0: its first reminder), and whether the player rated the game there.
inline constexpr IntKey kGameOpenCounter {"gameOpenCounter", 0};
inline constexpr IntKey kRemindRating {"remindRating", 0};
inline constexpr IntKey kIsAppRated {"isAppRated", 0};

inline int read(const KeyValueStore& store, IntKey key)
{
    return store.getInt(key.name, key.defaultValue);
}

inline float read(const KeyValueStore& store, FloatKey key)
{
    return store.getFloat(key.name, key.defaultValue);
}

// A stored value out of range (an old or damaged store) is brought within it; one that is not a
// number reads as the default.
inline float readWithin(const KeyValueStore& store, FloatKey key, FloatRange range)
{
    const float v = read(store, key);
    if (std::isnan(v))
        return key.defaultValue;
    return std::clamp(v, range.min, range.max);
}

inline float readLookSensitivity(const KeyValueStore& store)
{
    return readWithin(store, kLookSensitivity, kLookSensitivityRange);
}

inline float readScopedLookSensitivity(const KeyValueStore& store)
{
    return readWithin(store, kScopedLookSensitivity, kLookSensitivityRange);
}

inline bool readInvertLook(const KeyValueStore& store)
{
    return read(store, kInvertLook) == 1;
}

inline bool readFullScreen(const KeyValueStore& store)
{
    return read(store, kFullScreen) == 1;
}

inline bool readLeftHanded(const KeyValueStore& store)
{
    return read(store, kLeftHanded) == 1;
}

inline int readFrameRateCap(const KeyValueStore& store)
{
    const int cap = read(store, kFrameRateCap);
    return std::find(std::begin(kFrameRateCaps), std::end(kFrameRateCaps), cap)
            != std::end(kFrameRateCaps)
        ? cap
        : kFrameRateCap.defaultValue;
}

inline float readRenderScale(const KeyValueStore& store)
{
    return readWithin(store, kRenderScale, kRenderScaleRange);
}

// Appended rather than prefix + std::to_string: GCC 12 reports a false -Wrestrict on that at -O3.
inline std::string gunOwnedKey(int rifle)
{
    std::string key(kGunOwnedPrefix);
    key += std::to_string(rifle);
    return key;
}

inline bool readGunOwned(const KeyValueStore& store, int rifle)
{
    return rifle == kFreeRifle || store.getInt(gunOwnedKey(rifle), kGunOwnedDefault) != 0;
}

inline void writeGunOwned(KeyValueStore& store, int rifle)
{
    store.setInt(gunOwnedKey(rifle), 1);
}

inline void write(KeyValueStore& store, IntKey key, int value)
{
    store.setInt(key.name, value);
}

inline void write(KeyValueStore& store, FloatKey key, float value)
{
    store.setFloat(key.name, value);
}

// Writes that must land together go into one batch, committed by KeyValueStore::write.
inline void write(KeyValueStore::Batch& batch, IntKey key, int value)
{
    batch.setInt(key.name, value);
}

inline void write(KeyValueStore::Batch& batch, FloatKey key, float value)
{
    batch.setFloat(key.name, value);
}

inline void writeGunOwned(KeyValueStore::Batch& batch, int rifle)
{
    batch.setInt(gunOwnedKey(rifle), 1);
}

} // namespace SaveKeys
