/*
 * Fills the rack, takes out one rifle and passes the player's input on to it. On start the rifles
 * are gathered if none were assigned, each gets the camera, and then the stored choice goes
 * through the same SwitchGun that later changes use. Input calls go to CurrentGun and do nothing
 * while it is empty.
 */
#include "weapon/GunHanddle.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "weapon/FPSController.h"
#include "weapon/Gun.h"

#include <string>

namespace {

// Rifles on `object` and, depth first in child order, on its active descendants.
void collectFrom(SceneObject& object, std::vector<Ref<Gun>>& into)
{
    // The rifle's own Active flag is not looked at, so one that is put away still joins the rack.
    for (size_t i = 0; i < object.behaviourCount(); ++i)
        if (auto* gun = dynamic_cast<Gun*>(&object.behaviour(i)); gun && gun->alive())
            into.emplace_back(gun);
    // An inactive child is skipped with its whole subtree, even if a rifle below it is active
    // itself.
    for (size_t i = 0; i < object.childCount(); ++i)
        if (SceneObject& child = object.child(i); child.activeSelf() && !child.destroyed())
            collectFrom(child, into);
}

} // namespace

void GunHanddle::reflect(ClassBuilder<GunHanddle>& c)
{
    c.field("FPScamera", &GunHanddle::FPScamera).require().field("Guns", &GunHanddle::Guns);
    // For buttons; the input mapping calls them directly.
    c.op("Shoot", &GunHanddle::Shoot)
        .op("Reload", &GunHanddle::Reload)
        .op("SwitchGun", static_cast<void (GunHanddle::*)()>(&GunHanddle::SwitchGun));
}

void GunHanddle::onStarted()
{
    if (Guns.empty())
        collectGuns();
    // Has to come before SwitchGun, which puts every rifle away first: each then gives back its
    // fovTemp, which is still 0 until set here.
    handOutCamera();
    SwitchGun(storedRifle());
}

// A damaged or edited store must not send the player out unarmed: a stored rifle outside the
// rack, or one the player never bought, gives way to the free rifle.
int GunHanddle::storedRifle() const
{
    const KeyValueStore& store = engine().store();
    const int stored = SaveKeys::read(store, SaveKeys::kGun);
    const bool inRack = stored >= 0 && stored < static_cast<int>(Guns.size());
    // Ownership is asked only for an index inside the rack. With three rifles, a stored 5 falls
    // through to the free rifle; an empty rack returns the number as it is, and rifleAt refuses
    // it.
    if (Guns.empty() || (inRack && SaveKeys::readGunOwned(store, stored)))
        return stored;
    std::string line = "GunHanddle: the stored rifle ";
    line += std::to_string(stored);
    line += inRack ? " is not owned" : " is not in the rack";
    line += "; taking out rifle ";
    line += std::to_string(SaveKeys::kFreeRifle);
    engine().log().write(line);
    return SaveKeys::kFreeRifle;
}

void GunHanddle::collectGuns()
{
    collectFrom(object(), Guns);
}

void GunHanddle::handOutCamera()
{
    ViewCamera* camera = FPScamera.get();
    if (!camera)
        return;
    for (const Ref<Gun>& ref : Guns)
        if (Gun* gun = ref.get()) {
            gun->NormalCamera = FPScamera;
            gun->fovTemp = camera->fieldOfView;
        }
}

void GunHanddle::SwitchGun(int index)
{
    if (!cameraEnabled())
        return;
    // Runs before the lookup, so a bad index leaves no rifle active while GunIndex and CurrentGun
    // keep their values. Choosing the current rifle again turns it off and on.
    putAllAway();
    Gun* chosen = rifleAt(index);
    if (!chosen)
        return;
    GunIndex = index;
    CurrentGun = Ref<Gun>(chosen);
    chosen->SetActive(true);
}

void GunHanddle::SwitchGun()
{
    // With three rifles the index runs 0, 1, 2, 0. An empty rack gives 0, which selects nothing.
    const int next = GunIndex + 1;
    SwitchGun(next >= 0 && next < static_cast<int>(Guns.size()) ? next : 0);
}

void GunHanddle::Shoot()
{
    if (Gun* gun = CurrentGun.get())
        gun->Shoot();
}

void GunHanddle::Reload()
{
    if (Gun* gun = CurrentGun.get())
        gun->Reload();
}

void GunHanddle::ZoomWithValue(float ZoomValue)
{
    if (Gun* gun = CurrentGun.get())
        gun->ZoomValue = ZoomValue;
}

void GunHanddle::OffsetAdjust(const glm::vec2& delta)
{
    if (Gun* gun = CurrentGun.get())
        gun->OffsetAdjust(delta);
}

void GunHanddle::HoldBreath(int noiseMult)
{
    if (Gun* gun = CurrentGun.get())
        if (FPSController* view = gun->FPSmotor.get())
            view->breathHolderValtarget = static_cast<float>(noiseMult);
}

bool GunHanddle::cameraEnabled() const
{
    const ViewCamera* camera = FPScamera.get();
    return camera && camera->isActiveAndEnabled();
}

void GunHanddle::putAllAway()
{
    // Each rifle gives the camera back its own field of view and lowers its model.
    for (const Ref<Gun>& ref : Guns)
        if (Gun* gun = ref.get())
            gun->SetActive(false);
}

Gun* GunHanddle::rifleAt(int index) const
{
    // Checked before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= static_cast<int>(Guns.size()))
        return nullptr;
    return Guns[static_cast<size_t>(index)].get();
}
