/*
 * Runs the menu's mission choice: it loads the stage, lives and coins from the store, shows the
 * briefing and starts the chosen mission's scene. onStarted fills the fields and tops up the lives
 * before Play, which opens the briefing and refreshes all that depends on the stage. The previous
 * and next handlers go through selectStage, which ends in Play again. Lives and the current stage
 * are kept both in fields and in the store, so a change to one must be written to the other.
 */
#include "frontend/MenuController.h"

#include "core/LabelText.h"
#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <filesystem>
#include <system_error>

namespace {
// Stage s is played in scene s + 2; scene 0 is the splash and scene 1 this menu.
constexpr int kFirstStageScene = 2;
// The stored stage can run past the catalogue's end once the last mission is won.
constexpr const char* kCampaignTitle1 = "Campaign";
constexpr const char* kCampaignTitle2 = "Complete";
constexpr const char* kCampaignSubtitle = "Every mission accomplished";
constexpr const char* kCampaignDescription
    = "You have cleared the whole campaign. Go back to any stage to play it again.";

// An unset label is skipped, so a menu may leave out any of them.
void setText(const Ref<UiText>& label, const std::string& text)
{
    if (label)
        label->text = text;
}

// The briefing stays readable; the notice says why the mission cannot start.
std::string withNotBuiltNotice(const std::string& description)
{
    const std::string notice = MenuController::kNotBuiltText;
    return description.empty() ? notice : description + "\n\n" + notice;
}

void setActive(const Ref<SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}
} // namespace

// The strings are the names that bindings go by, so their spelling counts, "previuosMission"
// included: a name changed here must be changed wherever it is bound.
void MenuController::reflect(ClassBuilder<MenuController>& c)
{
    c.field("MainPanel", &MenuController::MainPanel)
        .field("MissionPanel", &MenuController::MissionPanel)
        .field("settingsPanel", &MenuController::settingsPanel)
        .field("upgradePanel", &MenuController::upgradePanel)
        .field("errorPanel", &MenuController::errorPanel)
        .field("title1Text", &MenuController::title1Text)
        .field("title2Text", &MenuController::title2Text)
        .field("subTitleText", &MenuController::subTitleText)
        .field("descriptionText", &MenuController::descriptionText)
        .field("titleImage", &MenuController::titleImage)
        .field("coinsText", &MenuController::coinsText)
        .field("LivesText", &MenuController::LivesText)
        .field("titleImages", &MenuController::titleImages)
        .field("startButton", &MenuController::startButton)
        .field("previousButton", &MenuController::previousButton)
        .field("nextButton", &MenuController::nextButton)
        .field("alink", &MenuController::alink);
    c.op("Play", &MenuController::Play)
        .op("previuosMission", &MenuController::previuosMission)
        .op("NextMission", &MenuController::NextMission)
        .op("startMission", &MenuController::startMission)
        .op("rate", &MenuController::rate)
        .op("showSettings", &MenuController::showSettings)
        .op("showUpgrades", &MenuController::showUpgrades)
        .op("hideUpgrades", &MenuController::hideUpgrades)
        .op("hideMission", &MenuController::hideMission)
        .op("hideError", &MenuController::hideError);
}

void MenuController::onStarted()
{
    // Quitting a paused mission leads here with the game still stopped; the next mission
    // would start frozen.
    engine().time().setTimeScale(1.0f);

    KeyValueStore& store = engine().store();
    stagesCleared = SaveKeys::read(store, SaveKeys::kLevelCleared);
    currentStage = SaveKeys::read(store, SaveKeys::kCurrentStage);
    const int energy = SaveKeys::read(store, SaveKeys::kEnergy);
    // Past the campaign's end, or a damaged store's stage brought within range: no scene to start.
    if (!stagePlayable() && startButton)
        startButton->interactable = false;
    // Has to come before Play, which reads the lives back from the store.
    refillLives(energy);

    // A reference, so that clearing it below changes the flag LabelText holds: the first menu
    // start leaves the briefing closed, and later ones open it at the current stage.
    bool& firstVisit = LabelText::onStart(engine());
    if (firstVisit) {
        setActive(MissionPanel, false);
        firstVisit = false;
    } else {
        Play();
    }
}

// Lives above zero are left as they are. At zero or below, the refill worked out from `energy`
// replaces them, in the store and in the field.
void MenuController::refillLives(int energy)
{
    const int refill = SaveKeys::addWithin(SaveKeys::kLives, energy, SaveKeys::kLivesPerRefill);
    lives = SaveKeys::readOr(engine().store(), SaveKeys::kLives, refill);
    if (lives > 0)
        return;
    SaveKeys::write(engine().store(), SaveKeys::kLives, refill);
    // The field follows the store, so that a start before the briefing opens finds the lives.
    lives = refill;
}

// Safe to repeat while the briefing is open: it sets every label and button anew from
// currentStage, which the caller must have set. Lives and coins are read afresh, so the wallet
// shows what the store holds now.
void MenuController::Play()
{
    setActive(MissionPanel, true);
    showBriefing();
    KeyValueStore& store = engine().store();
    lives = SaveKeys::read(store, SaveKeys::kLives);
    coins = SaveKeys::read(store, SaveKeys::kCoins);
    showWallet();
    showPicture();
    if (startButton)
        startButton->interactable = stagePlayable();
    if (previousButton)
        previousButton->interactable = hasPreviousStage();
    if (nextButton)
        nextButton->interactable = hasNextStage();
}

void MenuController::showBriefing()
{
    // From kStageCount on there is no mission text to look up, so the campaign's closing words
    // stand in for it.
    if (currentStage >= LabelText::kStageCount) {
        setText(title1Text, kCampaignTitle1);
        setText(title2Text, kCampaignTitle2);
        setText(subTitleText, kCampaignSubtitle);
        setText(descriptionText, kCampaignDescription);
        return;
    }
    setText(title1Text, LabelText::entry(LabelText::Title(), currentStage));
    setText(title2Text, LabelText::entry(LabelText::Title2(), currentStage));
    setText(subTitleText, LabelText::entry(LabelText::SubTitle(), currentStage));
    const std::string& description = LabelText::entry(LabelText::Description(), currentStage);
    setText(descriptionText, stagePlayable() ? description : withNotBuiltNotice(description));
}

void MenuController::showWallet()
{
    setText(coinsText, std::to_string(coins));
    setText(LivesText, std::to_string(lives));
}

void MenuController::showPicture()
{
    // A stage without a picture keeps the one shown before.
    if (titleImage && currentStage >= 0 && static_cast<size_t>(currentStage) < titleImages.size())
        titleImage->picture = titleImages[static_cast<size_t>(currentStage)];
}

// The range is checked first, so only a real stage is turned into a scene number: stage 3 looks
// for the file of scene 5. The disk is asked on each call, so a scene's file that appears or goes
// is noticed.
bool MenuController::stagePlayable() const
{
    if (currentStage < 0 || currentStage >= LabelText::kStageCount)
        return false;
    // With an error code, exists returns false on failure instead of throwing, and the stage then
    // counts as not playable.
    std::error_code ignored;
    return std::filesystem::exists(engine().sceneFile(currentStage + kFirstStageScene), ignored);
}

bool MenuController::hasPreviousStage() const
{
    return currentStage > 0;
}

bool MenuController::hasNextStage() const
{
    // A stage opens once those before it are cleared: with 3 cleared, stage 2 leads on to 3, but 3
    // leads nowhere yet. The second test stops at the last stage, so this button never reaches the
    // campaign's closing page.
    return currentStage < stagesCleared && currentStage + 1 < LabelText::kStageCount;
}

void MenuController::previuosMission()
{
    // Checked here as well as on the button, so a bound call at stage 0 cannot go to -1.
    if (hasPreviousStage())
        selectStage(currentStage - 1);
}

void MenuController::NextMission()
{
    if (hasNextStage())
        selectStage(currentStage + 1);
}

// The field must be set before Play, which does not read the stage from the store; the store is
// written so that the next menu start opens at the same stage.
void MenuController::selectStage(int stage)
{
    currentStage = stage;
    SaveKeys::write(engine().store(), SaveKeys::kCurrentStage, stage);
    Play();
}

void MenuController::startMission()
{
    // A stage without its scene would cost a life and leave the player in the menu.
    if (lives <= 0 || !stagePlayable())
        return;
    // The life is spent on starting, not on losing, and is stored before the scene is loaded. With
    // 3 lives at stage 4, 2 are stored and scene 6 is loaded.
    --lives;
    SaveKeys::write(engine().store(), SaveKeys::kLives, lives);
    engine().loadScene(currentStage + kFirstStageScene);
}

void MenuController::rate()
{
    openStorePage(engine(), kApplicationId, kClassName);
}

// This and the handlers below switch only their own panel and leave the others as they are; an
// unset panel is skipped.
void MenuController::showSettings()
{
    setActive(settingsPanel, true);
}
void MenuController::showUpgrades()
{
    setActive(upgradePanel, true);
}
void MenuController::hideUpgrades()
{
    setActive(upgradePanel, false);
}
void MenuController::hideMission()
{
    setActive(MissionPanel, false);
}
void MenuController::hideError()
{
    setActive(errorPanel, false);
}
