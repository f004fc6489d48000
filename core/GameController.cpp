/*
 * Brings a mission to one result. Failures arrive as notifications and wins are found by onFrame,
 * which compares the kill count with the target every frame. Most outcomes then wait two seconds
 * through delayedCall, which names the method to run, while a missed heart or chip opens its
 * screen at once. Whichever screen runs first sets isMenuOn, and the ones due later return without
 * effect. A win outside practice also stores progress, lives and coins in one batch; a failure
 * only reads the wallet.
 */
#include "core/GameController.h"
#include "core/KillCam.h"

#include "core/LabelText.h"
#include "core/NotificationCenter.h"
#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace {
constexpr int kMenuScene = 1;
// Another outcome can overtake during this wait: a failure screen that opens within it keeps a
// scheduled win from showing.
constexpr float kResultDelay = 2.0f;
constexpr int kRewardPerKill = 500;
constexpr int kLivesAfterSuccess = 5;
// The frontier moves on up to one past the last stage of the catalogue.
constexpr int kLastFrontierThatMoves = 20;
} // namespace

void GameController::reflect(ClassBuilder<GameController>& c)
{
    c.field("BloodScreenImage", &GameController::BloodScreenImage)
        .field("GameCompletePanel", &GameController::GameCompletePanel)
        .field("PausePanel", &GameController::PausePanel)
        .field("criminalsToKill", &GameController::criminalsToKill)
        .field("criminalsKilled", &GameController::criminalsKilled)
        .field("headshots", &GameController::headshots)
        .field("MissionText", &GameController::MissionText)
        .field("MissionDetailsText", &GameController::MissionDetailsText)
        .field("coinsRewardText", &GameController::coinsRewardText)
        .field("coinsHeadRewardText", &GameController::coinsHeadRewardText)
        .field("coinsTotalRewardText", &GameController::coinsTotalRewardText)
        .field("coinsTotalText", &GameController::coinsTotalText)
        .field("livesText", &GameController::livesText)
        .field("PauseTitle1", &GameController::PauseTitle1)
        .field("PauseTitle2", &GameController::PauseTitle2)
        .field("PauseSubtitle", &GameController::PauseSubtitle)
        .field("PauseDetail", &GameController::PauseDetail)
        .field("PauseCoins", &GameController::PauseCoins)
        .field("PauseLives", &GameController::PauseLives)
        .field("titleImage", &GameController::titleImage)
        .field("titleImageSprites", &GameController::titleImageSprites)
        .field("clickSound", &GameController::clickSound)
        .field("actioncamera", &GameController::actioncamera)
        .field("nextButtonText", &GameController::nextButtonText)
        .field("replayShotButton", &GameController::replayShotButton)
        .field("practice", &GameController::practice);
    // The strings given to delayedCall and AddObserver below are these op names, so a renamed op
    // needs the same change there.
    c.op("OnGameOver", &GameController::OnGameOver)
        .op("OnDiePlayer", &GameController::OnDiePlayer)
        .op("escaped", &GameController::escaped)
        .op("CivilianKilled", &GameController::CivilianKilled)
        .op("youkilled", &GameController::youkilled)
        .op("heartMissed", &GameController::heartMissed)
        .op("chipMissed", &GameController::chipMissed)
        .op("showGameOverScreen", &GameController::showGameOverScreen)
        .op("onYoukilled", &GameController::onYoukilled)
        .op("onEscaped", &GameController::onEscaped)
        .op("onCivilianKilled", &GameController::onCivilianKilled)
        .op("showGameComplete", &GameController::showGameComplete)
        .op("pauseGame", &GameController::pauseGame)
        .op("play", &GameController::play)
        .op("restartGame", &GameController::restartGame)
        .op("quit", &GameController::quit)
        .op("next", &GameController::next)
        .op("replayShot", &GameController::replayShot);
}

void GameController::onStarted()
{
    isMenuOn = false;
    NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
    for (const char* name : {"OnGameOver", "OnDiePlayer", "escaped", "CivilianKilled", "youkilled",
             "heartMissed", "chipMissed"})
        center.AddObserver(*this, name);
    KeyValueStore& store = engine().store();
    if (SaveKeys::read(store, SaveKeys::kSound) == 1)
        if (auto* music = object().getBehaviour<AudioEmitter>())
            music->play();
    if (SaveKeys::read(store, SaveKeys::kFx) == 0 && clickSound)
        clickSound->setActive(false);
}

void GameController::onFrame()
{
    // GameComplete lets this run once; without it every frame of the delay would schedule another
    // win screen. It means that the win is scheduled, not shown, hence the separate isMenuOn.
    if (criminalsKilled == criminalsToKill && !GameComplete) {
        delayedCall("showGameComplete", kResultDelay);
        GameComplete = true;
    }
    // True when one target is left: at 2 kills of 3, or from the first frame when the target is 1.
    // The camera's own active state keeps LastMan from being posted again every frame.
    if (actioncamera && criminalsKilled + 1 == criminalsToKill && !actioncamera->activeSelf()) {
        actioncamera->setActive(true);
        post("LastMan");
    }
}

void GameController::OnGameOver()
{
    if (targetLostHeardAt < 0)
        targetLostHeardAt = engine().time().time();
    delayedCall("showGameOverScreen", kResultDelay);
}

void GameController::OnDiePlayer()
{
    object().callOn("UIController", "showPanel", {"BloodPanel"});
    OnGameOver();
}

void GameController::escaped()
{
    delayedCall("onEscaped", kResultDelay);
}
// A prisoner tagged as people posts this and is also counted as a kill. DamageManager posts before
// it counts, so the failure is scheduled ahead of any win that kill completes.
void GameController::CivilianKilled()
{
    delayedCall("onCivilianKilled", kResultDelay);
}
void GameController::youkilled()
{
    if (playerKilledHeardAt < 0)
        playerKilledHeardAt = engine().time().time();
    delayedCall("onYoukilled", kResultDelay);
}

// Both times are game clock readings, equal when the two notifications come in one frame, so the
// doubles can be compared exactly. Heard together at 12.5, the screen says the player was killed;
// with the target lost at 12.5 and the death at 13.0, it says TARGET LOST. The test against zero
// keeps two unset times of -1 from matching.
void GameController::showGameOverScreen()
{
    // Only the first target-lost screen can open, and it runs first of those due with it: a
    // death of the player heard at the same moment would open after it, unseen. The player is
    // told why he lost.
    const bool playerKilledWithIt
        = targetLostHeardAt >= 0 && playerKilledHeardAt == targetLostHeardAt;
    showFailure(playerKilledWithIt ? "You Are Killed" : "TARGET LOST", "Try Again");
}
void GameController::onYoukilled()
{
    showFailure("You Are Killed", "Try Again");
}
void GameController::onEscaped()
{
    showFailure("TARGET ESCAPED", nullptr);
}
void GameController::onCivilianKilled()
{
    showFailure("You Killed Inocent", "Try Again");
}
// DamageManager posts this in place of counting the kill when the heart rule is broken, so the
// total does not move towards the target. Opening without the delay also puts it ahead of any
// screen still waiting.
void GameController::heartMissed()
{
    showFailure("You Missed Heart", "Try Again");
}
void GameController::chipMissed()
{
    showFailure("TARGET Missed", "Try Again");
}

void GameController::showFailure(const char* details, const char* nextLabel)
{
    if (isMenuOn)
        return;
    // Both flags are set before GameEnd is posted, so an observer that asks resultShown or
    // failureShown already gets the final answer.
    isMenuOn = true;
    failureOpened = true;
    post("GameEnd");
    setText(MissionText, "FAILED");
    setText(MissionDetailsText, detailsText(details));
    if (nextLabel)
        setText(nextButtonText, nextLabel);
    const int coins = SaveKeys::read(engine().store(), SaveKeys::kCoins);
    if (GameCompletePanel)
        GameCompletePanel->setActive(true);
    setText(coinsRewardText, "0");
    setText(coinsHeadRewardText, "0");
    setText(coinsTotalRewardText, "0");
    setText(coinsTotalText, std::to_string(coins));
    setText(livesText, "5");
    object().callOn("AdsManager", "ShowAd");
}

void GameController::showGameComplete()
{
    if (isMenuOn)
        return;
    isMenuOn = true;
    post("GameEnd");

    KeyValueStore& store = engine().store();
    const int wallet = SaveKeys::read(store, SaveKeys::kCoins);
    // A headshot adds the same sum as a kill: 3 kills and 1 headshot give (3 + 1) * 500 = 2000,
    // shown below as 1500 and 500.
    const int reward = (criminalsKilled + headshots) * kRewardPerKill;
    // Practice pays nothing and refills nothing: the wallet and the lives as they are.
    const int lives = practice ? SaveKeys::read(store, SaveKeys::kLives) : kLivesAfterSuccess;
    const int coins = practice ? wallet : SaveKeys::addWithin(SaveKeys::kCoins, wallet, reward);
    if (!practice) {
        // One transaction: a crash part-way must not keep the progress and lose the reward.
        // It commits on the store's thread, so this frame does not wait for the disk; the
        // panel's figures below are what the store reads at once.
        KeyValueStore::Batch result;
        advanceProgress(store, result);
        SaveKeys::write(result, SaveKeys::kLives, lives);
        SaveKeys::write(result, SaveKeys::kCoins, coins);
        // resultSaved follows the commit through this ticket; left at 0, it would report the win
        // as saved before the batch was committed.
        resultWrite = store.writeLater(result);
    }

    setText(MissionText, "ACCOMPLISHED");
    setText(MissionDetailsText, detailsText("TARGET ELIMINATED"));
    if (GameCompletePanel)
        GameCompletePanel->setActive(true);
    setText(coinsRewardText, std::to_string(criminalsKilled * kRewardPerKill));
    setText(coinsHeadRewardText, std::to_string(headshots * kRewardPerKill));
    setText(coinsTotalRewardText, std::to_string(reward));
    setText(coinsTotalText, std::to_string(coins));
    setText(livesText, std::to_string(lives));
    if (replayShotButton)
        replayShotButton->setActive(engine().sessionState<KillCam>().offered);
    object().callOn("AdsManager", "ShowAd");
}

// Only raises a flag in the session's KillCam state, the same state whose offer decided whether
// the button shows.
void GameController::replayShot()
{
    engine().sessionState<KillCam>().asked = true;
}

bool GameController::resultSaved() const
{
    // Without a ticket there is nothing to wait for, so a failure or a practice result answers
    // true as soon as its screen is open.
    return isMenuOn && (resultWrite == 0 || engine().store().committed(resultWrite));
}

// With frontier 5 and stage 3 only the stage is written, as 4; with both at 5, both become 6. The
// frontier's last move is from 20 to 21, and with both at 21 nothing is written. Old values come
// from the store and new ones go into the batch, so they are stored together with the lives and
// coins.
void GameController::advanceProgress(const KeyValueStore& store, KeyValueStore::Batch& result)
{
    const int frontier = SaveKeys::read(store, SaveKeys::kLevelCleared);
    const int stage = SaveKeys::read(store, SaveKeys::kCurrentStage);
    if (frontier != stage) {
        // A stage below the frontier was replayed.
        SaveKeys::write(result, SaveKeys::kCurrentStage,
            SaveKeys::addWithin(SaveKeys::kCurrentStage, stage, 1));
    } else if (frontier <= kLastFrontierThatMoves) {
        SaveKeys::write(result, SaveKeys::kLevelCleared, frontier + 1);
        SaveKeys::write(result, SaveKeys::kCurrentStage, frontier + 1);
    }
}

std::string GameController::detailsText(const char* details) const
{
    return practice ? std::string(details) + " (PRACTICE)" : std::string(details);
}

void GameController::pauseGame()
{
    // The scale in force (slow motion of a followed shot) is kept for the resume.
    engine().time().setPaused(true);
    // Pausing posts the same GameEnd as a result screen, so an observer cannot take it as proof
    // that the mission is over.
    post("GameEnd");
    KeyValueStore& store = engine().store();
    const int c = SaveKeys::read(store, SaveKeys::kCoins);
    const int l = SaveKeys::read(store, SaveKeys::kLives);
    const int s = SaveKeys::read(store, SaveKeys::kCurrentStage);
    setText(PauseCoins, std::to_string(c));
    setText(PauseLives, std::to_string(l));
    // A stage past the catalogue's end (after the last mission) shows empty briefing texts.
    setText(PauseTitle1, LabelText::entry(LabelText::Title(), s));
    setText(PauseTitle2, LabelText::entry(LabelText::Title2(), s));
    setText(PauseSubtitle, LabelText::entry(LabelText::SubTitle(), s));
    setText(PauseDetail, LabelText::entry(LabelText::Description(), s));
    if (PausePanel)
        PausePanel->setActive(true);
    // ... and keeps the picture it had.
    if (titleImage && s >= 0 && static_cast<size_t>(s) < titleImageSprites.size())
        titleImage->picture = titleImageSprites[static_cast<size_t>(s)];
    object().callOn("AdsManager", "ShowAd");
}

void GameController::play()
{
    engine().time().setPaused(false);
    if (PausePanel)
        PausePanel->setActive(false);
}

// Leads to the menu rather than reloading the mission. The time scale is reset first because slow
// motion would otherwise outlive the scene with the clock.
void GameController::restartGame()
{
    engine().time().setTimeScale(1.0f);
    leaveForMenu();
}

void GameController::quit()
{
    leaveForMenu();
}

void GameController::next()
{
    leaveForMenu();
}

// The pause is this mission's: the clock outlives the scene, and a menu or a next mission left
// paused would never run.
void GameController::leaveForMenu()
{
    engine().time().setPaused(false);
    engine().loadScene(kMenuScene);
}

void GameController::post(const std::string& name)
{
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, name);
}

void GameController::setText(const Ref<UiText>& label, const std::string& text)
{
    // A label the scene leaves unset is skipped, so callers can pass any label without a check.
    if (label)
        label->text = text;
}
