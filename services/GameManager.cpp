/*
 * Reads the stored count of openings, adds one through addWithin() and writes it back before the
 * prompt compares it with its threshold. Without a bound prompt the count still grows.
 */
#include "services/GameManager.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "services/RatePrompt.h"

void GameManager::reflect(ClassBuilder<GameManager>& c)
{
    c.field("ratePrompt", &GameManager::ratePrompt);
}

void GameManager::Init()
{
    const int count = SaveKeys::addWithin(SaveKeys::kGameOpenCounter,
        SaveKeys::read(engine().store(), SaveKeys::kGameOpenCounter), 1);
    SaveKeys::write(engine().store(), SaveKeys::kGameOpenCounter, count);
    if (ratePrompt)
        ratePrompt->Init(count);
}
