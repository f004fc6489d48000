/*
 * Adds the scripted character classes to the registry it is given, one call per class, with the
 * class passed as the template argument and no other data.
 */
#include "characters/CharacterBehaviours.h"

#include "characters/CriminalScript.h"
#include "characters/Enemy.h"
#include "characters/EnemyRunAway1.h"
#include "characters/EnemyRunningAway.h"
#include "characters/EnemySniper.h"
#include "characters/EnemySpawner.h"
#include "characters/GangsterCar.h"
#include "characters/GangsterIntoCar.h"
#include "characters/GangsterOutOfCar.h"
#include "characters/GangsterOutOfCar_CAr.h"
#include "characters/GangsterScript.h"
#include "characters/GangsterWalkAway.h"
#include "characters/GangsterWithBriefcase.h"
#include "characters/GangstersInACar.h"
#include "characters/Hostage.h"
#include "characters/KillerWarning.h"
#include "characters/ManDScript.h"
#include "characters/OnlyStandingEnemy.h"
#include "characters/ParachuteEnemyScript.h"
#include "characters/PeopleScript.h"
#include "characters/PrisonerScript.h"
#include "characters/PrisonerSprawner.h"
#include "characters/Woman.h"
#include "characters/killerScript.h"
#include "engine/scene/BehaviourRegistry.h"

// The full class definitions are needed only here: the header forward-declares the registry alone,
// so callers do not depend on the character headers. A new class needs both its include above and
// its own line below.
void registerCharacterBehaviours(BehaviourRegistry& registry)
{
    // Bystander gets no line: its constructor is protected and takes a state table, which a
    // derived class has to supply.
    registry.add<CriminalScript>();
    registry.add<GangsterWalkAway>();
    registry.add<GangsterWithBriefcase>();
    registry.add<PeopleScript>();
    registry.add<ManDScript>();
    registry.add<Woman>();
    registry.add<GangsterOutOfCar>();
    registry.add<GangsterOutOfCar_CAr>();
    registry.add<killerScript>();
    registry.add<GangstersInACar>();
    registry.add<KillerWarning>();
    registry.add<ParachuteEnemyScript>();
    registry.add<GangsterScript>();
    registry.add<Hostage>();
    registry.add<GangsterCar>();
    registry.add<GangsterIntoCar>();
    registry.add<Enemy>();
    registry.add<EnemySpawner>();
    registry.add<EnemyRunAway1>();
    registry.add<EnemyRunningAway>();
    registry.add<EnemySniper>();
    registry.add<OnlyStandingEnemy>();
    registry.add<PrisonerScript>();
    registry.add<PrisonerSprawner>();
}
