/*
 * Runs one showing of the rating panel from Init() to the choice that hides it. Init() compares
 * the opening count with the stored keys; showPrompt() clears chosenStars_ and starsConfirmed_,
 * which belong to one showing. chooseStars() must succeed before rate() or feedback() does
 * anything. What outlasts the showing is in the store: later() moves the threshold, while rate()
 * and feedback() set the rated flag.
 */
#include "services/RatePrompt.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "services/AnalyticsManager.h"
#include "services/ServiceFiles.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

constexpr size_t kStarCount = AnalyticsManager::kMostStars;

void setActive(const Ref<SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}

void setInteractable(const Ref<UiButton>& button, bool interactable)
{
    if (button)
        button->interactable = interactable;
}

// "1" to "5"; 0 for anything else.
int starsFrom(const std::string& text)
{
    int count = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text must be the number: "3x" parses as 3 but stops before the x, so it gives 0.
    // "7" parses fully and fails the range test below.
    if (ec != std::errc() || end != text.data() + text.size())
        return 0;
    return count >= AnalyticsManager::kFewestStars && count <= AnalyticsManager::kMostStars ? count
                                                                                            : 0;
}

} // namespace

void RatePrompt::reflect(ClassBuilder<RatePrompt>& c)
{
    c.field("stars", &RatePrompt::stars)
        .check([](const RatePrompt& p) -> std::string {
            // Counts entries only; a star left unbound passes, and showStars() skips it.
            return p.stars.size() == kStarCount ? "" : "must name the five star buttons";
        })
        .field("starOnPicture", &RatePrompt::starOnPicture)
        .field("starOffPicture", &RatePrompt::starOffPicture)
        .field("rateButton", &RatePrompt::rateButton)
        .field("feedbackButton", &RatePrompt::feedbackButton)
        .field("askPage", &RatePrompt::askPage)
        .field("feedbackPage", &RatePrompt::feedbackPage)
        .field("firstReminder", &RatePrompt::firstReminder)
        .check(atLeast(1))
        .field("remindEvery", &RatePrompt::remindEvery)
        .check(atLeast(1));
    c.op("chooseStars", &RatePrompt::chooseStars)
        .op("later", &RatePrompt::later)
        .op("rate", &RatePrompt::rate)
        .op("feedback", &RatePrompt::feedback)
        .op("sendFeedback", &RatePrompt::sendFeedback)
        .op("close", &RatePrompt::close);
}

void RatePrompt::Init(int gameOpenCount)
{
    gameOpenCount_ = gameOpenCount;
    KeyValueStore& store = engine().store();
    const bool rated = SaveKeys::read(store, SaveKeys::kIsAppRated) != 0;
    const int stored = SaveKeys::read(store, SaveKeys::kRemindRating);
    // A stored value of 0 or less means no postponement, so firstReminder applies: at 5, openings
    // 1 to 4 hide the panel and the fifth shows it.
    const int threshold = stored > 0 ? stored : firstReminder;
    // At or past the threshold, not just on it, so a prompt left without LATER or a rating returns
    // at the next opening.
    if (!rated && gameOpenCount >= threshold)
        showPrompt();
    else
        hidePrompt();
}

void RatePrompt::showPrompt()
{
    chosenStars_ = 0;
    starsConfirmed_ = false;
    setActive(askPage, true);
    setActive(feedbackPage, false);
    showStars();
    object().setActive(true);
}

void RatePrompt::hidePrompt()
{
    object().setActive(false);
}

void RatePrompt::showStars()
{
    // The star at index i is lit when i is below the count: 3 stars light indexes 0 to 2.
    for (size_t i = 0; i < stars.size(); ++i)
        if (stars[i])
            stars[i]->picture = static_cast<int>(i) < chosenStars_ ? starOnPicture : starOffPicture;
    setInteractable(rateButton, chosenStars_ > 0);
    setInteractable(feedbackButton, chosenStars_ > 0);
}

void RatePrompt::chooseStars(const std::string& count)
{
    const int chosen = starsFrom(count);
    // A bad count is logged and the earlier choice stays.
    if (chosen == 0) {
        std::string line = "RatePrompt: chooseStars takes 1 to 5 stars, not \"";
        line += count;
        line += '"';
        engine().log().write(line);
        return;
    }
    chosenStars_ = chosen;
    showStars();
}

void RatePrompt::confirmStars()
{
    // After a store page that failed to open, the player can press RATE again or turn to FEEDBACK.
    // The guard keeps that from reporting a second time, even if the stars have changed since.
    if (starsConfirmed_)
        return;
    starsConfirmed_ = true;
    AnalyticsManager::ReportRateApp(engine(), chosenStars_);
}

void RatePrompt::markRated()
{
    SaveKeys::write(engine().store(), SaveKeys::kIsAppRated, 1);
}

void RatePrompt::later()
{
    // Counts from this opening, not from the old threshold: LATER at opening 7 with remindEvery at
    // 5 stores 12.
    SaveKeys::write(engine().store(), SaveKeys::kRemindRating,
        SaveKeys::addWithin(SaveKeys::kRemindRating, gameOpenCount_, remindEvery));
    AnalyticsManager::ReportRateType(engine(), std::string(AnalyticsManager::kRateLater));
    hidePrompt();
}

void RatePrompt::rate()
{
    // Repeats the button's greyed state here, so a call by another route without stars reports and
    // saves nothing.
    if (chosenStars_ == 0)
        return;
    confirmStars();
    // A page that did not open leaves the prompt up: the player has not rated yet.
    if (!openStorePage(engine(), kApplicationId, kClassName))
        return;
    markRated();
    AnalyticsManager::ReportRateType(engine(), std::string(AnalyticsManager::kRatedAndOpenStore));
    hidePrompt();
}

void RatePrompt::feedback()
{
    if (chosenStars_ == 0)
        return;
    confirmStars();
    // Saved on turning the page, before a topic is sent, so leaving the feedback page does not
    // bring the prompt back.
    markRated();
    setActive(askPage, false);
    setActive(feedbackPage, true);
}

void RatePrompt::sendFeedback(const std::string& topic)
{
    // The ordered type keeps the insertion order, so a line reads time, stars, topic.
    nlohmann::ordered_json record;
    record["time"] = ServiceFiles::timestamp();
    record["stars"] = chosenStars_;
    record["topic"] = topic;
    ServiceFiles::appendLine(engine(), kFeedbackFile, record);
    AnalyticsManager::ReportRateType(
        engine(), std::string(AnalyticsManager::kRatedAndSendFeedback));
    hidePrompt();
}

// Saves nothing itself. After feedback() the rated flag is already set; from the stars page the
// threshold stays, so the prompt returns at the next opening.
void RatePrompt::close()
{
    AnalyticsManager::ReportRateType(engine(), std::string(AnalyticsManager::kRatedAndClose));
    hidePrompt();
}
