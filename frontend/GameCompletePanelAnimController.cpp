/*
 * Schedules the panel's hook by name at start; the name must match the one bound in reflect.
 */
#include "frontend/GameCompletePanelAnimController.h"

void GameCompletePanelAnimController::reflect(ClassBuilder<GameCompletePanelAnimController>& c)
{
    c.op("showMissionCompletePanel", &GameCompletePanelAnimController::showMissionCompletePanel);
}

void GameCompletePanelAnimController::onStarted()
{
    delayedCall("showMissionCompletePanel", kDelay);
}
