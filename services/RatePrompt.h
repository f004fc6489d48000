#pragma once

#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class UiButton;

// The game's own rating prompt, on the panel it shows: five stars, LATER, RATE (the store page)
// and FEEDBACK (a short list of topics, kept in "feedback.jsonl" in the data folder). It asks
// once the game has been opened `firstReminder` times, and again `remindEvery` openings after
// each LATER, until the player rates. Every choice goes to AnalyticsManager.
class RatePrompt : public Behaviour {
public:
    static constexpr const char* kClassName = "RatePrompt";
    static void reflect(ClassBuilder<RatePrompt>& c);

    static constexpr const char* kFeedbackFile = "feedback.jsonl";

    // The star buttons, one star to five.
    std::vector<Ref<UiButton>> stars;
    ImageAsset starOnPicture {"star_on"};
    ImageAsset starOffPicture {"star_off"};
    // Greyed until the player chose stars.
    Ref<UiButton> rateButton;
    Ref<UiButton> feedbackButton;
    // The stars page, and the feedback page that FEEDBACK turns to.
    Ref<SceneObject> askPage;
    Ref<SceneObject> feedbackPage;
    // Openings of the game before the first request, and after each postponement.
    int firstReminder = 5;
    int remindEvery = 5;

    // Starts the kit with the number of times the game has been opened: the prompt opens when
    // that reaches the stored threshold, unless the game was rated.
    void Init(int gameOpenCount);

    // Bound to the buttons.
    void chooseStars(const std::string& count);
    void later();
    void rate();
    void feedback();
    void sendFeedback(const std::string& topic);
    void close();

    int chosenStars() const { return chosenStars_; }

private:
    void showPrompt();
    void hidePrompt();
    void showStars();
    // Reports the stars once a showing, on the first choice that confirms them.
    void confirmStars();
    void markRated();

    int gameOpenCount_ = 0;
    int chosenStars_ = 0;
    bool starsConfirmed_ = false;
};
