/*
 * Adds the core behaviour classes to the registry it is given, one call for each class. A new core
 * behaviour needs its header included above and its own add call in the function; the registry
 * belongs to the caller.
 */
#include "core/CoreBehaviours.h"

#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitMarker.h"
#include "core/HitZone.h"
#include "core/NotificationCenter.h"
#include "core/ScoreManager.h"
#include "core/ShotLog.h"
#include "core/ShotTable.h"
#include "core/Shrinking.h"
#include "core/StageHint.h"
#include "engine/scene/BehaviourRegistry.h"

void registerCoreBehaviours(BehaviourRegistry& registry)
{
    registry.add<NotificationCenter>();
    registry.add<GameController>();
    registry.add<DamageManager>();
    registry.add<Hit_Body>();
    registry.add<Hit_Head>();
    registry.add<Hit_Heart>();
    registry.add<Hit_Chip>();
    registry.add<ScoreManager>();
    registry.add<HitMarker>();
    registry.add<Shrinking>();
    registry.add<StageHint>();
    registry.add<ShotLog>();
    registry.add<ShotTable>();
}
