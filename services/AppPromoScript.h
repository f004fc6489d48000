#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

// Counts the starts of its scene and, on a fixed rhythm, opens the promotion panel for another
// game of ours or the rating request panel, at most one a start and the promotion first. Each
// panel's "never" slows its rhythm rather than ending it, unless the scene turns reappearance
// off; going to the store to rate ends the rating panel for good. The rhythm is kept in the
// store, so it carries across runs.
class AppPromoScript : public Behaviour {
public:
    static constexpr const char* kClassName = "AppPromoScript";
    static void reflect(ClassBuilder<AppPromoScript>& c);

    // The promoted game in the other mobile store; nothing reads it on this platform.
    std::string PromoAppstoreAppId;
    // The promoted game's identifier in the store this game opens.
    std::string PromoGooglePlayBundleId;
    // This game in the other mobile store; nothing reads it on this platform.
    std::string RATEUsAppstoreAppId;
    Ref<SceneObject> promoPanel;
    Ref<SceneObject> ratePanel;
    bool isPromoReappearAfterNever = true;
    bool isRateReappearAfterNever = true;
    // In counted starts; each at least 1.
    int promoNormalFrequency = 3;
    int promoNeverFrequency = 5;
    int rateNormalFrequency = 3;
    int rateNeverFrequency = 5;

    void TryNow();
    void PromoLater();
    void PromoNever();
    void RateUs();
    void RateLater();
    void RateNever();

protected:
    void onStarted() override;

private:
    // The start, step by step.
    bool promotionOpened();
    void countRatingStart();
};
