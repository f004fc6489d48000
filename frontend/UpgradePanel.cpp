/*
 * Sells levels of breath, stability and energy for coins, and switches between their pages and the
 * rifle page. The three upgrades share their code: each is described by a constant holding its
 * level key and pointers to the members that show it, and showPage and buy work from that
 * description. Levels and coins are read from the store at each call. A purchase is written as one
 * batch, and the display changes only after the store accepts it.
 */
#include "frontend/UpgradePanel.h"

#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

#include <string>

namespace {
void setActive(const Ref<SceneObject>& object, bool active)
{
    if (object)
        object->setActive(active);
}
} // namespace

// Pointers to members, not objects, so one description serves every instance; they are resolved
// with this->* when used. The closing flag is true for breath alone, whose purchase also lengthens
// the stored breath time.
const UpgradePanel::Upgrade UpgradePanel::kBreath {SaveKeys::kBreath, &UpgradePanel::breathPanel,
    &UpgradePanel::breathImages, &UpgradePanel::breathCoinText, true};
const UpgradePanel::Upgrade UpgradePanel::kStability {SaveKeys::kStability,
    &UpgradePanel::stabilityPanel, &UpgradePanel::stabilityImages, &UpgradePanel::stabilityCoinText,
    false};
const UpgradePanel::Upgrade UpgradePanel::kEnergy {SaveKeys::kEnergy, &UpgradePanel::energyPanel,
    &UpgradePanel::energyImages, &UpgradePanel::energyCoinText, false};

void UpgradePanel::reflect(ClassBuilder<UpgradePanel>& c)
{
    c.field("sniperPanel", &UpgradePanel::sniperPanel)
        .field("breathPanel", &UpgradePanel::breathPanel)
        .field("stabilityPanel", &UpgradePanel::stabilityPanel)
        .field("energyPanel", &UpgradePanel::energyPanel)
        .field("errorPanel", &UpgradePanel::errorPanel)
        .field("breathImages", &UpgradePanel::breathImages)
        .field("stabilityImages", &UpgradePanel::stabilityImages)
        .field("energyImages", &UpgradePanel::energyImages)
        .field("breathCoinText", &UpgradePanel::breathCoinText)
        .field("stabilityCoinText", &UpgradePanel::stabilityCoinText)
        .field("energyCoinText", &UpgradePanel::energyCoinText)
        .field("walletText", &UpgradePanel::walletText);
    c.op("showSniperPanel", &UpgradePanel::showSniperPanel)
        .op("showbreathPanel", &UpgradePanel::showbreathPanel)
        .op("showStabilityPanel", &UpgradePanel::showStabilityPanel)
        .op("showEnergyPanel", &UpgradePanel::showEnergyPanel)
        .op("upgradeBreath", &UpgradePanel::upgradeBreath)
        .op("upgradeStability", &UpgradePanel::upgradeStability)
        .op("upgradeEnergy", &UpgradePanel::upgradeEnergy)
        .op("showWallet", &UpgradePanel::showWallet);
}

void UpgradePanel::onEnabled()
{
    // Each time the panel is enabled it starts on the breath page, whichever page was open before.
    showbreathPanel();
}

void UpgradePanel::showSniperPanel()
{
    // The rifle page has no Upgrade description, so it is switched here by hand, and showPage
    // hides it again.
    setActive(sniperPanel, true);
    setActive(breathPanel, false);
    setActive(stabilityPanel, false);
    setActive(energyPanel, false);
    showWallet();
}

void UpgradePanel::showbreathPanel()
{
    showPage(kBreath);
}
void UpgradePanel::showStabilityPanel()
{
    showPage(kStability);
}
void UpgradePanel::showEnergyPanel()
{
    showPage(kEnergy);
}
void UpgradePanel::upgradeBreath()
{
    buy(kBreath);
}
void UpgradePanel::upgradeStability()
{
    buy(kStability);
}
void UpgradePanel::upgradeEnergy()
{
    buy(kEnergy);
}

void UpgradePanel::showWallet()
{
    if (walletText)
        walletText->text = std::to_string(SaveKeys::read(engine().store(), SaveKeys::kCoins));
}

void UpgradePanel::showPage(const Upgrade& upgrade)
{
    // One reading of the level feeds both the price and the indicator, so the two agree.
    const int level = SaveKeys::read(engine().store(), upgrade.levelKey);
    if (const Ref<UiText>& price = this->*upgrade.coinText)
        price->text = std::to_string(priceOf(level));
    setActive(sniperPanel, false);
    showOnly(this->*upgrade.page);
    refreshIndicator(this->*upgrade.images, level);
    showWallet();
}

void UpgradePanel::showOnly(const Ref<SceneObject>& page)
{
    // The page is recognised by its address, so the caller must pass the member itself. A copy
    // would match none of the three and all would be hidden.
    for (const Ref<SceneObject>* each : {&breathPanel, &stabilityPanel, &energyPanel})
        setActive(*each, each == &page);
}

// Checks the level before the coins, so a player at the highest level sees no error panel even
// with an empty wallet. Everything is read before the batch is built, and an early return leaves
// the store untouched.
void UpgradePanel::buy(const Upgrade& upgrade)
{
    KeyValueStore& store = engine().store();
    const float breathTime = SaveKeys::read(store, SaveKeys::kBreathTimer);
    const int level = SaveKeys::read(store, upgrade.levelKey);
    const int coins = SaveKeys::read(store, SaveKeys::kCoins);
    // The highest level is not for sale: the coins would buy nothing.
    if (level >= upgrade.levelKey.max)
        return;
    // Coins equal to the price are enough and leave a balance of 0.
    if (coins < priceOf(level)) {
        setActive(errorPanel, true);
        return;
    }
    KeyValueStore::Batch purchase;
    SaveKeys::write(purchase, SaveKeys::kCoins, coins - priceOf(level));
    // Cannot pass the key's maximum, because a level already there returned above.
    SaveKeys::write(purchase, upgrade.levelKey, level + 1);
    // The longer breath time goes into the same batch as the level and the coins, so one is not
    // stored without the others.
    if (upgrade.addsBreath)
        SaveKeys::write(purchase, SaveKeys::kBreathTimer,
            SaveKeys::addWithin(SaveKeys::kBreathTimer, breathTime, kBreathPerLevel));
    // A refused write is in the log; the player keeps his coins and the slots stay as they were.
    if (!store.write(purchase))
        return;
    store.flush();
    // Uses the level just written, so the newly bought slot lights up without another read.
    refreshIndicator(this->*upgrade.images, level + 1);
    showWallet();
}

// Lights the first `level` slots by switching each slot's first child: at level 2, slots 0 and 1
// are on and the rest off. A slot without children is skipped but still takes up its index.
void UpgradePanel::refreshIndicator(const Ref<SceneObject>& container, int level)
{
    if (!container)
        return;
    for (size_t i = 0; i < container->childCount(); ++i) {
        SceneObject& slot = container->child(i);
        // The index is cast to int so the comparison stays signed; a negative level would
        // otherwise turn into a huge number and light every slot.
        if (slot.childCount() > 0)
            slot.child(0).setActive(static_cast<int>(i) < level);
    }
}
