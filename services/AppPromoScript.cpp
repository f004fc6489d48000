/*
 * Counts starts towards a promotion panel and a rating panel and opens at most one of them. The
 * promotion goes first, and a start that opens it does not count for the rating. The counters and
 * the answers are kept in the save store, so the rhythm carries on from one run to the next. The
 * button operations close their panel and save what later starts must know.
 */
#include "services/AppPromoScript.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

namespace {

void setActive(const Ref<SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}

// Each frequency divides the count of starts.
bool multipleOf(int count, int frequency)
{
    // With a frequency of 3 the panel opens at counts 3, 6 and 9. A frequency of 0 would divide by
    // zero, which is why reflect asks for at least 1 on all four frequencies.
    return count % frequency == 0;
}

} // namespace

void AppPromoScript::reflect(ClassBuilder<AppPromoScript>& c)
{
    c.field("PromoAppstoreAppId", &AppPromoScript::PromoAppstoreAppId)
        .field("PromoGooglePlayBundleId", &AppPromoScript::PromoGooglePlayBundleId)
        .field("RATEUsAppstoreAppId", &AppPromoScript::RATEUsAppstoreAppId)
        .field("promoPanel", &AppPromoScript::promoPanel)
        .field("ratePanel", &AppPromoScript::ratePanel)
        .field("isPromoReappearAfterNever", &AppPromoScript::isPromoReappearAfterNever)
        .field("isRateReappearAfterNever", &AppPromoScript::isRateReappearAfterNever)
        .field("promoNormalFrequency", &AppPromoScript::promoNormalFrequency)
        .check(atLeast(1))
        .field("promoNeverFrequency", &AppPromoScript::promoNeverFrequency)
        .check(atLeast(1))
        .field("rateNormalFrequency", &AppPromoScript::rateNormalFrequency)
        .check(atLeast(1))
        .field("rateNeverFrequency", &AppPromoScript::rateNeverFrequency)
        .check(atLeast(1));
    c.op("TryNow", &AppPromoScript::TryNow)
        .op("PromoLater", &AppPromoScript::PromoLater)
        .op("PromoNever", &AppPromoScript::PromoNever)
        .op("RateUs", &AppPromoScript::RateUs)
        .op("RateLater", &AppPromoScript::RateLater)
        .op("RateNever", &AppPromoScript::RateNever);
}

void AppPromoScript::onStarted()
{
    if (promotionOpened())
        return;
    // Once rated, the rating counter stands still and ratePanel keeps the state the scene gave it.
    if (SaveKeys::read(engine().store(), SaveKeys::kRateDone) != 0)
        return;
    countRatingStart();
}

// Steps 1 and 2: count the start for the promotion and open its panel when the rhythm says.
bool AppPromoScript::promotionOpened()
{
    KeyValueStore& store = engine().store();
    const int count = SaveKeys::addWithin(
        SaveKeys::kPromoCounter, SaveKeys::read(store, SaveKeys::kPromoCounter), 1);
    // Saved whether or not the panel opens; otherwise the count would never move on to the next
    // multiple.
    SaveKeys::write(store, SaveKeys::kPromoCounter, count);
    setActive(promoPanel, false);
    // Without the never flag the normal frequency decides alone. With it, the panel returns only
    // if isPromoReappearAfterNever is set, and then at multiples of promoNeverFrequency.
    const bool opens = SaveKeys::read(store, SaveKeys::kPromoNever) == 0
        ? multipleOf(count, promoNormalFrequency)
        : isPromoReappearAfterNever && multipleOf(count, promoNeverFrequency);
    if (opens)
        setActive(promoPanel, true);
    return opens;
}

// Steps 4 and 5: count the start for the rating panel and open it when the rhythm says.
void AppPromoScript::countRatingStart()
{
    // Only starts without a promotion get here. From fresh counters with promoNormalFrequency 3,
    // starts 1, 2, 4 and 5 bring this count to 4, so a rateNormalFrequency of 4 opens the panel on
    // the fifth start.
    KeyValueStore& store = engine().store();
    const int count = SaveKeys::addWithin(
        SaveKeys::kRateCounter, SaveKeys::read(store, SaveKeys::kRateCounter), 1);
    SaveKeys::write(store, SaveKeys::kRateCounter, count);
    setActive(ratePanel, false);
    const bool opens = SaveKeys::read(store, SaveKeys::kRateNever) == 0
        ? multipleOf(count, rateNormalFrequency)
        : isRateReappearAfterNever && multipleOf(count, rateNeverFrequency);
    if (opens)
        setActive(ratePanel, true);
}

void AppPromoScript::TryNow()
{
    // An empty identifier would open the store's front page, which promotes nothing.
    if (PromoGooglePlayBundleId.empty())
        engine().logOnce("AppPromoScript: no promoted game is set (PromoGooglePlayBundleId); "
                         "TRY NOW opens nothing");
    else
        openStorePage(engine(), PromoGooglePlayBundleId, kClassName);
    setActive(promoPanel, false);
}

void AppPromoScript::PromoLater()
{
    // Nothing needs saving, as the start was already counted: closed at count 3 with a frequency
    // of 3, the panel is due again at 6.
    setActive(promoPanel, false);
}

void AppPromoScript::PromoNever()
{
    SaveKeys::write(engine().store(), SaveKeys::kPromoNever, 1);
    // Counting begins again at 0, so a panel that may reappear waits a full promoNeverFrequency of
    // starts.
    SaveKeys::write(engine().store(), SaveKeys::kPromoCounter, 0);
    setActive(promoPanel, false);
}

void AppPromoScript::RateUs()
{
    // Only a page that opened counts as rated: a failed open asks again on a later start.
    if (openStorePage(engine(), kApplicationId, kClassName))
        SaveKeys::write(engine().store(), SaveKeys::kRateDone, 1);
    setActive(ratePanel, false);
}

void AppPromoScript::RateLater()
{
    setActive(ratePanel, false);
}

void AppPromoScript::RateNever()
{
    SaveKeys::write(engine().store(), SaveKeys::kRateNever, 1);
    // The restart gives the full rateNeverFrequency before the panel can return. kRateDone stays
    // untouched, since declining is not rating.
    SaveKeys::write(engine().store(), SaveKeys::kRateCounter, 0);
    setActive(ratePanel, false);
}
