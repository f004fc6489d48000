#pragma once

#include "core/SaveKeys.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

class UiText;

// The menu's upgrade panel: three upgrades bought with coins (breath, stability, energy), each
// on a page of its own with its price and a row of level slots, and the switch to the rifle
// page, which lives on the same panel. The next level costs the current level times 300 coins;
// a purchase writes the coins, the level and (breath) the breath time as one batch, so that an
// interrupted purchase never takes the coins without the level. Every reference is optional: a
// missing one skips its own step.
class UpgradePanel : public Behaviour {
public:
    static constexpr const char* kClassName = "UpgradePanel";
    static void reflect(ClassBuilder<UpgradePanel>& c);

    static constexpr int kPricePerLevel = 300;
    // Seconds of breath each breath level adds.
    static constexpr float kBreathPerLevel = SaveKeys::kBreathPerLevel;

    Ref<SceneObject> sniperPanel;
    Ref<SceneObject> breathPanel;
    Ref<SceneObject> stabilityPanel;
    Ref<SceneObject> energyPanel;
    // Opened when the player has too few coins; only the menu closes it.
    Ref<SceneObject> errorPanel;
    // Level indicators: the container's direct children are the level slots in order, each
    // slot's first child its filled mark.
    Ref<SceneObject> breathImages;
    Ref<SceneObject> stabilityImages;
    Ref<SceneObject> energyImages;
    Ref<UiText> breathCoinText;
    Ref<UiText> stabilityCoinText;
    Ref<UiText> energyCoinText;
    // The player's coins, shown on the panel and refreshed after each purchase, so that the
    // player sees what he has left.
    Ref<UiText> walletText;

    void showSniperPanel();
    void showbreathPanel();
    void showStabilityPanel();
    void showEnergyPanel();
    void upgradeBreath();
    void upgradeStability();
    void upgradeEnergy();
    // Sets walletText to the stored coins; the rifle page calls it after its purchases too.
    void showWallet();

    static int priceOf(int level) { return level * kPricePerLevel; }

protected:
    // The panel opens on the breath page, with its price and level filled in.
    void onEnabled() override;

private:
    // The three upgrades are one design; they differ in these.
    struct Upgrade {
        SaveKeys::IntKey levelKey;
        Ref<SceneObject> UpgradePanel::*page;
        Ref<SceneObject> UpgradePanel::*images;
        Ref<UiText> UpgradePanel::*coinText;
        bool addsBreath;
    };
    static const Upgrade kBreath;
    static const Upgrade kStability;
    static const Upgrade kEnergy;

    // Showing a page, step by step.
    void showPage(const Upgrade& upgrade);
    void showOnly(const Ref<SceneObject>& page);
    // Buying the next level, step by step.
    void buy(const Upgrade& upgrade);
    // Fills the first `level` slots of the container.
    static void refreshIndicator(const Ref<SceneObject>& container, int level);
};
