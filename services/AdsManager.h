#pragma once

#include "engine/platform/AdvertService.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

class Engine;

// Asks the advertising service for an interstitial advert; it sits on the mission controller's
// object, which calls ShowAd each time a pause or result screen has been filled in. An advert
// over the failure screen is said to be one, so that the service may hold back the next.
class AdsManager : public Behaviour {
public:
    static constexpr const char* kClassName = "AdsManager";
    static void reflect(ClassBuilder<AdsManager>& c);

    void ShowAd();

    // Every request with an advert ready shows one: no retry, counter or interval of the
    // game's own. Without a service nothing is shown.
    static void showIfReady(Engine& engine, AdvertService::Screen screen);
};
