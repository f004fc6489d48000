#pragma once

#include <memory>
#include <string>

class Engine;

// An interstitial advertising service, as the game asks for it: initialise it once with the
// build's game identifier, ask whether an advert is ready, show one. Which service answers is
// the engine's: the game's app installs one for every run, tests install their own, and an
// engine with none installed has no adverts (every request is dropped).
class AdvertService {
public:
    // What the advert is shown over. After a failure screen the player has just lost: a
    // service may hold back the advert that would come next.
    enum class Screen { Other, Failure };

    virtual ~AdvertService() = default;

    virtual void initialise(const std::string& gameId, bool testMode) = 0;
    // Asked once for each request for an advert, just before it would be shown: a service that
    // holds back a number of requests counts them here.
    virtual bool ready() = 0;
    // Called only after ready() said yes. The game does not wait for the advert to close.
    virtual void show(Screen screen) = 0;

    // The service installed in `engine`, or null when there is none.
    static AdvertService* of(Engine& engine);
    // Replaces the engine's service (null: none). It lives as long as the engine's session
    // state, past the engine's last scene.
    static void install(Engine& engine, std::unique_ptr<AdvertService> service);

private:
    struct Slot {
        std::unique_ptr<AdvertService> service;
    };
};
