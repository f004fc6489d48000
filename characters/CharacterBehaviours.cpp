#include "characters/CharacterBehaviours.h"

#include "characters/CriminalScript.h"
#include "characters/GangsterWithBriefcase.h"
#include "characters/ManDScript.h"
#include "characters/PeopleScript.h"
#include "characters/Woman.h"
#include "engine/scene/BehaviourRegistry.h"

void registerCharacterBehaviours(BehaviourRegistry& registry)
{
    registry.add<CriminalScript>();
    registry.add<GangsterWithBriefcase>();
    registry.add<PeopleScript>();
    registry.add<ManDScript>();
    registry.add<Woman>();
}
