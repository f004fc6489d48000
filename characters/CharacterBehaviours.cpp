#include "characters/CharacterBehaviours.h"

#include "characters/CriminalScript.h"
#include "characters/GangsterOutOfCar.h"
#include "characters/GangsterOutOfCar_CAr.h"
#include "characters/GangsterWalkAway.h"
#include "characters/GangsterWithBriefcase.h"
#include "characters/ManDScript.h"
#include "characters/PeopleScript.h"
#include "characters/PrisonerScript.h"
#include "characters/PrisonerSprawner.h"
#include "characters/Woman.h"
#include "engine/scene/BehaviourRegistry.h"

void registerCharacterBehaviours(BehaviourRegistry& registry)
{
    registry.add<CriminalScript>();
    registry.add<GangsterWalkAway>();
    registry.add<GangsterWithBriefcase>();
    registry.add<PeopleScript>();
    registry.add<ManDScript>();
    registry.add<Woman>();
    registry.add<GangsterOutOfCar>();
    registry.add<GangsterOutOfCar_CAr>();
    registry.add<PrisonerScript>();
    registry.add<PrisonerSprawner>();
}
