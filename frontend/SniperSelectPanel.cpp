/*
 * Lets the player browse rifles, buy them and equip one, with the store as the source of coins,
 * ownership and the equipped choice. gunShowing is the rifle on view and gunEquiped the one in
 * use; next and previous move only the first and redraw through loadPanel. equipSniper acts on the
 * rifle on view, buying it first if it is not owned. Ownership and coins are read from the store
 * whenever they are needed, so no copy of them can go stale here.
 */
#include "frontend/SniperSelectPanel.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

namespace {

template <class T>
void setObjectActive(const Ref<T>& widget, bool active)
{
    if (widget)
        widget->object().setActive(active);
}

void setText(const Ref<UiText>& label, const std::string& text)
{
    if (label)
        label->text = text;
}

// The entry of a per-rifle list, or nothing when the scene gave fewer entries than rifles.
template <class T>
const T* entryAt(const std::vector<T>& list, int rifle)
{
    // The result points into the list itself, so it must not be kept across a change to that list.
    if (rifle < 0 || static_cast<size_t>(rifle) >= list.size())
        return nullptr;
    return &list[static_cast<size_t>(rifle)];
}

} // namespace

void SniperSelectPanel::reflect(ClassBuilder<SniperSelectPanel>& c)
{
    // The check on numberOfGuns protects the browsing: with no rifles, previous would wrap to
    // index -1.
    c.field("errorPanel", &SniperSelectPanel::errorPanel)
        .field("numberOfGuns", &SniperSelectPanel::numberOfGuns)
        .check(atLeast(1.0))
        .field("sniperSprites", &SniperSelectPanel::sniperSprites)
        .field("sniperImage", &SniperSelectPanel::sniperImage)
        .field("nextButton", &SniperSelectPanel::nextButton)
        .field("previousButton", &SniperSelectPanel::previousButton)
        .field("equipeButton", &SniperSelectPanel::equipeButton)
        .field("equipeButtonText", &SniperSelectPanel::equipeButtonText)
        .field("coinsImage", &SniperSelectPanel::coinsImage)
        .field("coinsNeededText", &SniperSelectPanel::coinsNeededText)
        .field("sniperNames", &SniperSelectPanel::sniperNames)
        .field("sniperFacts", &SniperSelectPanel::sniperFacts)
        .field("sniperNameText", &SniperSelectPanel::sniperNameText)
        .field("sniperFactsText", &SniperSelectPanel::sniperFactsText)
        .field("walletText", &SniperSelectPanel::walletText);
    c.op("showPanel", &SniperSelectPanel::showPanel)
        .op("loadPanel", &SniperSelectPanel::loadPanel)
        .op("next", &SniperSelectPanel::next)
        .op("previous", &SniperSelectPanel::previous)
        .op("equipSniper", &SniperSelectPanel::equipSniper);
}

void SniperSelectPanel::onStarted()
{
    // Must come before showPanel, whose ownership lookups read this flag, so that the fallback
    // rifle counts as owned.
    SaveKeys::writeGunOwned(engine().store(), SaveKeys::kFreeRifle);
    showPanel();
}

void SniperSelectPanel::showPanel()
{
    // Reopening drops the browsing position and returns to the equipped rifle.
    gunEquiped = storedChoice();
    gunShowing = gunEquiped;
    loadPanel();
}

int SniperSelectPanel::storedChoice() const
{
    const int stored = SaveKeys::read(engine().store(), SaveKeys::kGun);
    // The range is tested first, so ownership is looked up only for a rifle on offer. With two
    // rifles, a stored 2 falls back to the free one.
    const bool offered = stored >= 0 && stored < numberOfGuns;
    return offered && owned(stored) ? stored : SaveKeys::kFreeRifle;
}

bool SniperSelectPanel::owned(int rifle) const
{
    return SaveKeys::readGunOwned(engine().store(), rifle);
}

void SniperSelectPanel::loadPanel()
{
    // A rifle without a sprite leaves the previous picture in place, whereas showDetails blanks a
    // missing name or facts.
    if (const ImageAsset* sprite = entryAt(sniperSprites, gunShowing); sprite && sniperImage)
        sniperImage->picture = *sprite;
    showDetails();
    showWallet();
    if (!owned(gunShowing)) {
        setObjectActive(coinsImage, true);
        setObjectActive(coinsNeededText, true);
        setText(coinsNeededText, std::to_string(priceOf(gunShowing)));
        setButtonText(kBuyText, nullptr);
        return;
    }
    // An unowned rifle viewed earlier may have left the price showing, so it is hidden explicitly.
    setObjectActive(coinsImage, false);
    setObjectActive(coinsNeededText, false);
    if (gunShowing == gunEquiped)
        setButtonText(kEquipedText, &kEquipedColor);
    else
        setButtonText(kEquipText, &kEquipColor);
}

void SniperSelectPanel::next()
{
    // Wraps round: with two rifles, 1 is followed by 0.
    gunShowing = gunShowing + 1 < numberOfGuns ? gunShowing + 1 : 0;
    loadPanel();
}

void SniperSelectPanel::previous()
{
    // Wraps the other way: with two rifles, 0 is preceded by 1.
    gunShowing = gunShowing - 1 >= 0 ? gunShowing - 1 : numberOfGuns - 1;
    loadPanel();
}

// One press on an unowned rifle both buys and equips it; on an owned one it only equips. Too few
// coins or a refused purchase returns early, leaving the equipped rifle as it was.
void SniperSelectPanel::equipSniper()
{
    KeyValueStore& store = engine().store();
    if (!owned(gunShowing)) {
        const int coins = SaveKeys::read(store, SaveKeys::kCoins);
        const int price = priceOf(gunShowing);
        // Having exactly the price is enough: 2000 coins buy rifle 1 and leave 0.
        if (coins < price) {
            if (errorPanel)
                errorPanel->setActive(true);
            return;
        }
        KeyValueStore::Batch purchase;
        SaveKeys::write(purchase, SaveKeys::kCoins, coins - price);
        SaveKeys::writeGunOwned(purchase, gunShowing);
        // A refused write is in the log; the player keeps his coins and his rifle.
        if (!store.write(purchase))
            return;
        showWallet();
    }
    setButtonText(kEquipedText, &kEquipedColor);
    gunEquiped = gunShowing;
    // Stored apart from the purchase: if this write is lost, the rifle is still owned and the
    // earlier choice is what showPanel finds.
    SaveKeys::write(store, SaveKeys::kGun, gunShowing);
}

void SniperSelectPanel::showDetails()
{
    const std::string* name = entryAt(sniperNames, gunShowing);
    const std::string* facts = entryAt(sniperFacts, gunShowing);
    // An empty text replaces the label, so the last rifle's details do not stay beside this one.
    setText(sniperNameText, name ? *name : std::string());
    setText(sniperFactsText, facts ? *facts : std::string());
}

void SniperSelectPanel::showWallet()
{
    setText(walletText, std::to_string(SaveKeys::read(engine().store(), SaveKeys::kCoins)));
}

// A null colour leaves the label's colour as it was.
void SniperSelectPanel::setButtonText(const char* text, const Color* color)
{
    if (!equipeButtonText)
        return;
    equipeButtonText->text = text;
    if (color)
        equipeButtonText->color = *color;
}
