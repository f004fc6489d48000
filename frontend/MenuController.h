#pragma once

#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class UiButton;
class UiImage;
class UiText;

// The menu hub between missions: the briefing of the selected stage with the wallet and the
// lives, browsing among the unlocked stages, starting a mission for one life, and the buttons
// that open and close the menu's other panels.
class MenuController : public Behaviour {
public:
    static constexpr const char* kClassName = "MenuController";
    static void reflect(ClassBuilder<MenuController>& c);

    // Added under the briefing paragraph while a stage has no scene to be played in.
    static constexpr const char* kNotBuiltText
        = "This mission is not built yet. Choose another stage.";

    Ref<SceneObject> MainPanel;
    Ref<SceneObject> MissionPanel;
    Ref<SceneObject> settingsPanel;
    Ref<SceneObject> upgradePanel;
    Ref<SceneObject> errorPanel;
    Ref<UiText> title1Text;
    Ref<UiText> title2Text;
    Ref<UiText> subTitleText;
    Ref<UiText> descriptionText;
    Ref<UiImage> titleImage;
    Ref<UiText> coinsText;
    Ref<UiText> LivesText;
    std::vector<ImageAsset> titleImages;
    Ref<UiButton> startButton;
    // The browse arrows: each is greyed while it has no stage to go to.
    Ref<UiButton> previousButton;
    Ref<UiButton> nextButton;
    std::string alink;

    // Run-time state, as last read from the store.
    int lives = 0;
    int coins = 0;
    int stagesCleared = 0;
    int currentStage = 0;

    void Play();
    void previuosMission();
    void NextMission();
    void startMission();
    void rate();
    void showSettings();
    void showUpgrades();
    void hideUpgrades();
    void hideMission();
    void hideError();

    // Whether the selected stage has a briefing and a scene file to be played in.
    bool stagePlayable() const;

protected:
    void onStarted() override;

private:
    void refillLives(int energy);
    bool hasPreviousStage() const;
    bool hasNextStage() const;
    void selectStage(int stage);
    void showBriefing();
    void showWallet();
    void showPicture();
};
