#pragma once

#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"

#include <glm/vec2.hpp>

#include <optional>
#include <string>

class KeyValueStore;

// What a house advert says: something the player can do in this game next, read from his save
// store.
struct AdvertCard {
    // In the order the cards take turns.
    enum class Kind { RifleShop, Upgrade, NextStage };
    static constexpr int kKindCount = 3;

    Kind kind;
    std::string heading;
    std::string line;
    ImageAsset picture;
    // In canvas pixels: the rifles' side views are wide, the icons and stage pictures square.
    glm::vec2 pictureSize {200.0f, 200.0f};
    // Drawn behind the picture: the rifles are dark, and the card is too.
    Color pictureBacking {0.0f, 0.0f, 0.0f, 0.0f};

    // The menu's prices: an upgrade's next level costs the current level times this, rifle i
    // costs i times kRiflePrice.
    static constexpr int kUpgradePricePerLevel = 300;
    static constexpr int kRiflePrice = 2000;
    // The rack of the player template; rifle 0 comes with the game.
    static constexpr int kRifleCount = 3;

    // The card of the first kind from `first` on (then round from the first kind) that the store
    // has something for: a rifle not owned, an upgrade the player can afford now, or the stage
    // he plays next. None when it has nothing for any.
    static std::optional<AdvertCard> choose(const KeyValueStore& store, Kind first);

    static Kind after(Kind kind);
};
