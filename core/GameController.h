#pragma once

#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"
#include "engine/store/KeyValueStore.h"

#include <string>
#include <vector>

class KeyValueStore;
class UiImage;
class UiText;

// Decides how a mission ends: fails it on the first failure notification, completes it when
// the counted kills reach the target, shows the result panel, pays the reward, refills the
// lives and advances the stored progress; pauses, resumes and leads back to the menu.
// One per mission scene, on the object tagged "GameController".
class GameController : public Behaviour {
public:
    static constexpr const char* kClassName = "GameController";
    static void reflect(ClassBuilder<GameController>& c);

    Ref<SceneObject> BloodScreenImage;
    Ref<SceneObject> GameCompletePanel;
    Ref<SceneObject> PausePanel;
    int criminalsToKill = 1;
    // Counted kills; only the damage handling adds to it.
    int criminalsKilled = 0;
    int headshots = 0;
    Ref<UiText> MissionText;
    Ref<UiText> MissionDetailsText;
    Ref<UiText> coinsRewardText;
    Ref<UiText> coinsHeadRewardText;
    Ref<UiText> coinsTotalRewardText;
    Ref<UiText> coinsTotalText;
    Ref<UiText> livesText;
    Ref<UiText> PauseTitle1;
    Ref<UiText> PauseTitle2;
    Ref<UiText> PauseSubtitle;
    Ref<UiText> PauseDetail;
    Ref<UiText> PauseCoins;
    Ref<UiText> PauseLives;
    Ref<UiImage> titleImage;
    std::vector<ImageAsset> titleImageSprites;
    Ref<SceneObject> clickSound;
    // The bullet-time action camera; inactive until one target is left. May be unset.
    Ref<SceneObject> actioncamera;
    Ref<UiText> nextButtonText;
    // On the result panel: shown after a win while a replay of the last kill is on offer.
    Ref<SceneObject> replayShotButton;
    // A practice scene (the firing range): the result screen shows the outcome and what the
    // shots would have paid, marked as practice, and nothing is written to the store.
    bool practice = false;

    // Outcome notifications.
    void OnGameOver();
    void OnDiePlayer();
    void escaped();
    void CivilianKilled();
    void youkilled();
    void heartMissed();
    void chipMissed();

    // Result screens, run by delayed calls.
    void showGameOverScreen();
    void onYoukilled();
    void onEscaped();
    void onCivilianKilled();
    void showGameComplete();

    // Buttons.
    void pauseGame();
    void play();
    void restartGame();
    void quit();
    void next();
    // Asks for the last kill again (see KillCam); the result panel stays as it is meanwhile.
    void replayShot();

    // A result screen has opened (the mission is over).
    bool resultShown() const { return isMenuOn; }
    // The result shown is on the disk: a won mission's batch has been committed (a failure and
    // practice store no result).
    bool resultSaved() const;
    bool completionScheduled() const { return GameComplete; }
    // The result screen that opened is the failure screen.
    bool failureShown() const { return failureOpened; }

protected:
    void onStarted() override;
    void onFrame() override;

private:
    // The failure screen with its detail line; nextLabel null leaves the button's label as set.
    void showFailure(const char* details, const char* nextLabel);
    // The buttons that load the menu end the pause first: the clock outlives the scene.
    void leaveForMenu();
    // The campaign's step after a success: the next stage selected, the frontier moved on,
    // added to the batch that stores the whole result.
    static void advanceProgress(const KeyValueStore& store, KeyValueStore::Batch& result);
    std::string detailsText(const char* details) const;
    void post(const std::string& name);
    static void setText(const Ref<UiText>& label, const std::string& text);

    bool GameComplete = false;
    bool isMenuOn = false;
    // The won mission's result batch, committed on the store's thread; 0: none was written.
    KeyValueStore::Ticket resultWrite = 0;
    bool failureOpened = false;
    // Scaled game time at which the first target lost and the first death of the player were
    // heard; -1: not yet. When the player is shot both arrive in one frame and their screens
    // fall due together: the target-lost screen then tells him that he was killed.
    double targetLostHeardAt = -1;
    double playerKilledHeardAt = -1;
};
