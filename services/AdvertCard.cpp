/*
 * Builds one house advert from the save store. The choice starts at the kind asked for and goes
 * round the kinds through cardOf until a builder returns a card. A builder with nothing to offer
 * returns nullopt, which passes the turn on. The store is only read, so asking again over
 * unchanged data gives the same card.
 */
#include "services/AdvertCard.h"

#include "core/LabelText.h"
#include "core/SaveKeys.h"

#include <array>

namespace {

struct Upgrade {
    SaveKeys::IntKey level;
    const char* name;
    const char* picture;
};

// In the order of the upgrade panel's pages.
constexpr std::array<Upgrade, 3> kUpgrades {{
    {SaveKeys::kBreath, "BREATH", "button_breath"},
    {SaveKeys::kStability, "STABILITY", "scope"},
    {SaveKeys::kEnergy, "ENERGY", "button_reload"},
}};

// By index in the rack.
constexpr std::array<const char*, AdvertCard::kRifleCount> kRifleNames {
    "Bolt-action rifle", "Semi-automatic marksman rifle", "Heavy anti-materiel rifle"};
constexpr std::array<const char*, AdvertCard::kRifleCount> kRiflePictures {
    "rifle_bolt", "rifle_semi", "rifle_heavy"};

// Offers the first rifle not owned, whether or not the coins suffice. With rifle 1 owned and rifle
// 2 not, the line ends in "4000 coins", from 2 times 2000.
std::optional<AdvertCard> rifleShop(const KeyValueStore& store)
{
    for (int rifle = 1; rifle < AdvertCard::kRifleCount; ++rifle) {
        if (SaveKeys::readGunOwned(store, rifle))
            continue;
        std::string line(kRifleNames[static_cast<size_t>(rifle)]);
        line += ": ";
        line += std::to_string(rifle * AdvertCard::kRiflePrice);
        line += " coins";
        return AdvertCard {AdvertCard::Kind::RifleShop, "IN THE RIFLE SHOP", line,
            ImageAsset {kRiflePictures[static_cast<size_t>(rifle)]}, {460.0f, 180.0f},
            {0.2f, 0.23f, 0.28f, 1.0f}};
    }
    return std::nullopt;
}

// Takes the first affordable upgrade in table order, not the cheapest. With 600 coins, breath at
// level 3 costs 900 and is passed over; stability at level 2 costs exactly 600 and is offered as
// "to level 3".
std::optional<AdvertCard> upgrade(const KeyValueStore& store)
{
    const int coins = SaveKeys::read(store, SaveKeys::kCoins);
    for (const Upgrade& u : kUpgrades) {
        const int level = SaveKeys::read(store, u.level);
        const int price = level * AdvertCard::kUpgradePricePerLevel;
        if (coins < price)
            continue;
        std::string line(u.name);
        line += " to level ";
        line += std::to_string(level + 1);
        line += " for ";
        line += std::to_string(price);
        line += " coins";
        return AdvertCard {
            AdvertCard::Kind::Upgrade, "UPGRADE READY", line, ImageAsset {u.picture}};
    }
    return std::nullopt;
}

// The stage number indexes both title tables and names the picture, so stage 4 needs an image
// called "stage4".
std::optional<AdvertCard> nextStage(const KeyValueStore& store)
{
    const int stage = SaveKeys::read(store, SaveKeys::kCurrentStage);
    std::string title = LabelText::entry(LabelText::Title(), stage);
    // Past the last mission the campaign has nothing next.
    if (title.empty())
        return std::nullopt;
    title += ' ';
    title += LabelText::entry(LabelText::Title2(), stage);
    std::string picture("stage");
    picture += std::to_string(stage);
    return AdvertCard {AdvertCard::Kind::NextStage, "NEXT MISSION", title, ImageAsset {picture}};
}

std::optional<AdvertCard> cardOf(const KeyValueStore& store, AdvertCard::Kind kind)
{
    switch (kind) {
    case AdvertCard::Kind::RifleShop:
        return rifleShop(store);
    case AdvertCard::Kind::Upgrade:
        return upgrade(store);
    case AdvertCard::Kind::NextStage:
        return nextStage(store);
    }
    return std::nullopt;
}

} // namespace

// The remainder brings NextStage back to RifleShop: (2 + 1) % 3 is 0. This holds only while the
// kinds count up from 0 and kKindCount matches them.
AdvertCard::Kind AdvertCard::after(Kind kind)
{
    return static_cast<Kind>((static_cast<int>(kind) + 1) % kKindCount);
}

std::optional<AdvertCard> AdvertCard::choose(const KeyValueStore& store, Kind first)
{
    Kind kind = first;
    // Bounded by the number of kinds, so each is tried once: from Upgrade the order is Upgrade,
    // NextStage, RifleShop.
    for (int tried = 0; tried < kKindCount; ++tried, kind = after(kind))
        if (std::optional<AdvertCard> card = cardOf(store, kind))
            return card;
    return std::nullopt;
}
