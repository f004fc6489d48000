/*
 * Rewrites the label each frame from the state of the rifle in hand, so a switch, shot or reload
 * needs no notification.
 */
#include "weapon/MagazineCount.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"

std::string MagazineCount::textFor(const Gun* gun)
{
    if (!gun)
        return {};
    if (gun->gunState == Gun::ReloadRequested || gun->gunState == Gun::Reloading)
        return "RELOADING";
    std::string text = "AMMO ";
    // The chambered cartridge counts too: 29 in the clip and 1 chambered read "AMMO 30".
    text += std::to_string(gun->Clip + gun->AmmoIn);
    return text;
}

void MagazineCount::onFrame()
{
    if (UiText* label = object().getBehaviour<UiText>())
        label->text = textFor(activeRifle());
}

Gun* MagazineCount::activeRifle()
{
    // The rack is found once, not by a walk of the scene every frame.
    if (!rack_)
        rack_ = Ref<GunHanddle>(scene().findBehaviour<GunHanddle>());
    Gun* gun = rack_ ? rack_->CurrentGun.get() : nullptr;
    // A rifle that is put away counts as none, which blanks the label.
    return gun && gun->Active ? gun : nullptr;
}
