#include "characters/CharacterBehaviours.h"

#include "characters/CriminalScript.h"
#include "characters/GangstersInACar.h"
#include "characters/KillerWarning.h"
#include "characters/ManDScript.h"
#include "characters/PeopleScript.h"
#include "characters/Woman.h"
#include "characters/killerScript.h"
#include "engine/scene/BehaviourRegistry.h"

void registerCharacterBehaviours(BehaviourRegistry& registry)
{
    registry.add<CriminalScript>();
    registry.add<PeopleScript>();
    registry.add<ManDScript>();
    registry.add<Woman>();
    registry.add<killerScript>();
    registry.add<GangstersInACar>();
    registry.add<KillerWarning>();
}
