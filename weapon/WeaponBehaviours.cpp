/*
 * Adds the weapon behaviour classes to the registry it is given, one add call per class. The class
 * is passed as a template argument and no object is made here, so a class registered in this
 * function needs its header included above as well as its own line.
 */
#include "weapon/WeaponBehaviours.h"

#include "weapon/RangeReadout.h"
#include "weapon/ShotReadout.h"

#include "engine/scene/BehaviourRegistry.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/BulletTimeHidesHud.h"
#include "weapon/FPSController.h"
#include "weapon/FPSInputController.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"
#include "weapon/LeftHandedHud.h"
#include "weapon/MagazineCount.h"
#include "weapon/WalkingMotor.h"
#include "weapon/WeaponZoom.h"

void registerWeaponBehaviours(BehaviourRegistry& registry)
{
    registry.add<Bullet>();
    registry.add<ActionCamera>();
    registry.add<WalkingMotor>();
    registry.add<FPSController>();
    registry.add<FPSInputController>();
    registry.add<Gun>();
    registry.add<GunHanddle>();
    registry.add<WeaponZoom>();
    registry.add<RangeReadout>();
    registry.add<ShotReadout>();
    registry.add<MagazineCount>();
    registry.add<BulletTimeHidesHud>();
    registry.add<LeftHandedHud>();
}
