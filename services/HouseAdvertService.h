#pragma once

#include "engine/platform/AdvertService.h"
#include "services/AdvertCard.h"

#include <optional>

class Engine;
class Scene;

// The game's own advertising service: no network and no account. Its adverts are cards made
// by the game, each for something the player can do next (AdvertCard), laid over the current
// scene until the player closes them (HouseAdvert). It is ready only when it has been
// initialised, kSecondsBetweenAdverts of real time have gone by since its last advert, and it
// has a card to show; the first advert that would come after one shown over a failure screen
// is held back as well.
class HouseAdvertService : public AdvertService {
public:
    // The engine owns the service (AdvertService::install) and outlives it.
    explicit HouseAdvertService(Engine& engine)
        : engine_(engine)
    { }

    static constexpr double kSecondsBetweenAdverts = 180.0;

    // The same adverts in test mode: they are the game's own.
    void initialise(const std::string& gameId, bool testMode) override;
    bool ready() override;
    void show(Screen screen) override;

private:
    std::optional<AdvertCard> nextCard() const;
    bool waitedLongEnough() const;
    void buildCard(Scene& scene, const AdvertCard& card);

    Engine& engine_;
    bool initialised_ = false;
    // Real time of the last advert shown.
    std::optional<double> lastShownAt_;
    bool holdNext_ = false;
    AdvertCard::Kind nextKind_ = AdvertCard::Kind::RifleShop;
};
