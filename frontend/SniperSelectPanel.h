#pragma once

#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>
#include <vector>

class UiButton;
class UiImage;
class UiText;

// The rifle page of the upgrade panel: the player browses the rifles one at a time, buys one for
// coins and chooses which owned rifle goes into the missions (stored under "gun", the index the
// weapon rack reads). Rifle i costs 2000 × i coins; rifle 0 is free and always owned. A purchase
// writes the coins and the owned flag as one batch, so that an interrupted purchase never takes
// the coins without the rifle. Every reference is optional: a missing one skips its own step.
class SniperSelectPanel : public Behaviour {
public:
    static constexpr const char* kClassName = "SniperSelectPanel";
    static void reflect(ClassBuilder<SniperSelectPanel>& c);

    static constexpr int kPricePerIndex = 2000;
    static constexpr const char* kBuyText = "BUY";
    static constexpr const char* kEquipText = "EQUIP";
    static constexpr const char* kEquipedText = "EQUIPED";
    static constexpr Color kEquipedColor {0.8f, 0.8f, 0.8f, 1.0f};
    static constexpr Color kEquipColor {0.0f, 0.0f, 0.0f, 1.0f};

    // Opened when the player has too few coins; only the menu closes it.
    Ref<SceneObject> errorPanel;
    // The rifles that can be browsed; the pictures, names and the weapon rack hold at least as
    // many.
    int numberOfGuns = 2;
    std::vector<ImageAsset> sniperSprites;
    Ref<UiImage> sniperImage;
    Ref<UiButton> nextButton;
    Ref<UiButton> previousButton;
    Ref<UiButton> equipeButton;
    Ref<UiText> equipeButtonText;
    // Beside the price of a rifle not yet owned.
    Ref<UiImage> coinsImage;
    Ref<UiText> coinsNeededText;
    // The browsed rifle's name and figures, one entry a rifle, shown with its picture.
    std::vector<std::string> sniperNames;
    std::vector<std::string> sniperFacts;
    Ref<UiText> sniperNameText;
    Ref<UiText> sniperFactsText;
    // The player's coins, refreshed after a purchase (the upgrade pages show the same label).
    Ref<UiText> walletText;

    // Run-time state: the equipped and the browsed rifle.
    int gunEquiped = 0;
    int gunShowing = 0;

    void showPanel();
    void loadPanel();
    void next();
    void previous();
    void equipSniper();

    static int priceOf(int rifle) { return rifle * kPricePerIndex; }

protected:
    void onStarted() override;

private:
    // The stored choice, or the free rifle when it names no rifle offered or one not owned.
    int storedChoice() const;
    bool owned(int rifle) const;
    void showDetails();
    void showWallet();
    void setButtonText(const char* text, const Color* color);
};
