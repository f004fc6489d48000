#pragma once

#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

// Every key the game keeps in the save store, each with the value a read gets while the key is
// absent and the range a read brings a stored value within (an old, edited or damaged store may
// hold anything). The names are those of the players' saved data: renaming one loses what it
// holds. A read that needs a default of its own (the menu's lives refill) gives it at the store,
// with the key's name.
namespace SaveKeys {

// What a read gives for a stored value outside the key's range.
enum class Outside {
    // The nearest end of the range: a count, a level, a stage, the wallet.
    Nearest,
    // The default: a choice among a few values (the rifle, the frame-rate cap).
    Default,
    // 0: a setting that is on only at 1 (any other value has always meant off).
    Zero,
};

struct IntKey {
    std::string_view name;
    int defaultValue;
    int min;
    int max;
    Outside outside = Outside::Nearest;
};

struct FloatKey {
    std::string_view name;
    float defaultValue;
    float min;
    float max;
};

struct FloatRange {
    float min;
    float max;
};

// The highest stage the campaign stores: the frontier stops one past the last mission.
inline constexpr int kLastStage = 21;
// A wallet this full is more than any campaign earns; rewards stop adding there.
inline constexpr int kMostCoins = 999'999'999;
// Upgrade levels stop here: the shop sells no level past it.
inline constexpr int kHighestLevel = 99;
// A lives refill gives energy + kLivesPerRefill.
inline constexpr int kLivesPerRefill = 5;
// Counts of starts and openings stop here rather than wrap.
inline constexpr int kMostCounted = 1'000'000'000;
// The rack of templates/player.json and the menu's rifle panel hold three rifles.
inline constexpr int kLastRifle = 2;
// Breath time: the start, and what each breath level adds.
inline constexpr float kBreathSeconds = 10.0f;
inline constexpr float kBreathPerLevel = 5.0f;

// A multiplier on how far a drag on the aiming pad turns the view.
inline constexpr FloatRange kLookSensitivityRange {0.25f, 4.0f};
// The share of the window's width and height the world is drawn at before it is scaled up to
// the window; the UI is always drawn at the window's own size.
inline constexpr FloatRange kRenderScaleRange {0.25f, 1.0f};

// The campaign: the selected stage, and the highest stage the player may select.
inline constexpr IntKey kCurrentStage {"currentStage", 0, 0, kLastStage};
inline constexpr IntKey kLevelCleared {"levelCleared", 0, 0, kLastStage};

// The wallet, and the lives left: starting a mission costs one.
inline constexpr IntKey kCoins {"coins", 100, 0, kMostCoins};
inline constexpr IntKey kLives {"lives", 5, 0, kHighestLevel + kLivesPerRefill};

// Upgrade levels, from 1; a lives refill gives energy + kLivesPerRefill, the scope's sway is
// divided by stability, and each breath level adds kBreathPerLevel to kBreathTimer.
inline constexpr IntKey kEnergy {"energy", 1, 1, kHighestLevel};
inline constexpr IntKey kStability {"stability", 1, 1, kHighestLevel};
inline constexpr IntKey kBreath {"breath", 1, 1, kHighestLevel};
// Seconds the player can hold breath.
inline constexpr FloatKey kBreathTimer {"BreathTimer", kBreathSeconds, 0.0f,
    kBreathSeconds + kBreathPerLevel* static_cast<float>(kHighestLevel - 1)};

// Index of the equipped rifle.
inline constexpr IntKey kGun {"gun", 0, 0, kLastRifle, Outside::Default};
// Whether the player owns rifle i: 1 under "gun<i>" ("gun0", "gun1", ...), 0 while absent.
// Rifle 0 is free: it counts as owned whatever is stored.
inline constexpr std::string_view kGunOwnedPrefix = "gun";
inline constexpr int kGunOwnedDefault = 0;
inline constexpr int kFreeRifle = 0;

// Settings, 1 on and 0 off: the background sound and the sound effects.
inline constexpr IntKey kSound {"sound", 1, 0, 1, Outside::Zero};
inline constexpr IntKey kFx {"fx", 1, 0, 1, Outside::Zero};
// The look multiplier, and the same multiplier while the scope is zoomed in, where it takes the
// place of the first.
inline constexpr FloatKey kLookSensitivity {
    "lookSensitivity", 1.0f, kLookSensitivityRange.min, kLookSensitivityRange.max};
inline constexpr FloatKey kScopedLookSensitivity {
    "scopedLookSensitivity", 1.0f, kLookSensitivityRange.min, kLookSensitivityRange.max};
// 1: a drag or a stick pushed up turns the view down; 0 keeps it the right way up.
inline constexpr IntKey kInvertLook {"invertLook", 0, 0, 1, Outside::Zero};
// The default holds the full-zoom scope at 60 fps on two software-rendering threads at 1280x720.
inline constexpr FloatKey kRenderScale {
    "renderScale", 0.5f, kRenderScaleRange.min, kRenderScaleRange.max};
// 1: the window fills the screen; 0 keeps it a window.
inline constexpr IntKey kFullScreen {"fullScreen", 0, 0, 1, Outside::Zero};
// The most frames a second the window shows: one of kFrameRateCaps, 0 for no cap; any other
// value within the range reads as the default.
inline constexpr IntKey kFrameRateCap {"frameRateCap", 60, 0, 240, Outside::Default};
inline constexpr int kFrameRateCaps[] = {30, 60, 0};
// 1: the mission's touch controls are mirrored left-right; 0 keeps them as drawn.
inline constexpr IntKey kLeftHanded {"leftHanded", 0, 0, 1, Outside::Zero};

// The menu's promotion and rating panels: starts counted for each, whether the player declined
// each, and whether the player went to the store to rate the game.
inline constexpr IntKey kPromoCounter {"promo_counter", 0, 0, kMostCounted};
inline constexpr IntKey kPromoNever {"promo_never", 0, 0, 1, Outside::Zero};
inline constexpr IntKey kRateCounter {"rate_counter", 0, 0, kMostCounted};
inline constexpr IntKey kRateNever {"rate_never", 0, 0, 1, Outside::Zero};
inline constexpr IntKey kRateDone {"rate_done", 0, 0, 1, Outside::Zero};
// Game openings, and the rating prompt's own state: the opening count from which it asks
// (0: its first reminder), and whether the player rated the game there.
inline constexpr IntKey kGameOpenCounter {"gameOpenCounter", 0, 0, kMostCounted};
inline constexpr IntKey kRemindRating {"remindRating", 0, 0, kMostCounted};
inline constexpr IntKey kIsAppRated {"isAppRated", 0, 0, 1, Outside::Zero};

// Every key above, for whoever must treat them all alike; the owned flag of rifle i is
// ownedKey(gunOwnedKey(i)).
inline constexpr IntKey kIntKeys[]
    = {kCurrentStage, kLevelCleared, kCoins, kLives, kEnergy, kStability, kBreath, kGun, kSound,
        kFx, kInvertLook, kFullScreen, kFrameRateCap, kLeftHanded, kPromoCounter, kPromoNever,
        kRateCounter, kRateNever, kRateDone, kGameOpenCounter, kRemindRating, kIsAppRated};
inline constexpr FloatKey kFloatKeys[]
    = {kBreathTimer, kLookSensitivity, kScopedLookSensitivity, kRenderScale};

constexpr bool defaultsWithinRanges()
{
    for (const IntKey& key : kIntKeys)
        if (key.defaultValue < key.min || key.defaultValue > key.max)
            return false;
    for (const FloatKey& key : kFloatKeys)
        if (!(key.defaultValue >= key.min && key.defaultValue <= key.max))
            return false;
    return true;
}
static_assert(defaultsWithinRanges(), "a key's default must lie within its range");

// Says once a run, for each key, that the stored value was out of range and what is used.
template <typename T>
void reportClamped(const KeyValueStore& store, std::string_view name, T stored, T used)
{
    std::string line = "save store: '";
    line += name;
    line += "' holds ";
    line += std::to_string(stored);
    line += ", outside its range; using ";
    line += std::to_string(used);
    store.reportOnce(name, line);
}

inline int within(const KeyValueStore& store, IntKey key, int stored)
{
    if (stored >= key.min && stored <= key.max)
        return stored;
    int used = 0;
    switch (key.outside) {
    case Outside::Nearest:
        used = std::clamp(stored, key.min, key.max);
        break;
    case Outside::Default:
        used = key.defaultValue;
        break;
    case Outside::Zero:
        used = 0;
        break;
    }
    reportClamped(store, key.name, stored, used);
    return used;
}

// A stored value out of the key's range is brought within it as the key says.
inline int read(const KeyValueStore& store, IntKey key)
{
    return within(store, key, store.getInt(key.name, key.defaultValue));
}

// As read, with a default of the caller's own while the key is absent.
inline int readOr(const KeyValueStore& store, IntKey key, int absent)
{
    return within(store, key, store.getInt(key.name, absent));
}

// A stored value out of range is brought within it; one that is not a number reads as the
// default.
inline float read(const KeyValueStore& store, FloatKey key)
{
    const float stored = store.getFloat(key.name, key.defaultValue);
    const float used = std::isnan(stored) ? key.defaultValue : std::clamp(stored, key.min, key.max);
    if (used != stored)
        reportClamped(store, key.name, stored, used);
    return used;
}

// A reward, a refill or a count added to a stored value stops at the key's range instead of
// wrapping.
inline int addWithin(IntKey key, int value, int amount)
{
    const long long sum = static_cast<long long>(value) + amount;
    return static_cast<int>(std::clamp<long long>(sum, key.min, key.max));
}

inline float addWithin(FloatKey key, float value, float amount)
{
    return std::clamp(value + amount, key.min, key.max);
}

inline float readLookSensitivity(const KeyValueStore& store)
{
    return read(store, kLookSensitivity);
}

inline float readScopedLookSensitivity(const KeyValueStore& store)
{
    return read(store, kScopedLookSensitivity);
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
    return read(store, kRenderScale);
}

// Appended rather than prefix + std::to_string: GCC 12 reports a false -Wrestrict on that at -O3.
inline std::string gunOwnedKey(int rifle)
{
    std::string key(kGunOwnedPrefix);
    key += std::to_string(rifle);
    return key;
}

// The owned flag of one rifle, 0 or 1 like the settings.
inline IntKey ownedKey(std::string_view name)
{
    return {name, kGunOwnedDefault, 0, 1, Outside::Zero};
}

inline bool readGunOwned(const KeyValueStore& store, int rifle)
{
    const std::string name = gunOwnedKey(rifle);
    return rifle == kFreeRifle || read(store, ownedKey(name)) != 0;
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
