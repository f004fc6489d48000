/*
 * Passes a scene's request on to AdsManager, always as a screen other than failure.
 */
#include "services/AdsController.h"

#include "services/AdsManager.h"

void AdsController::reflect(ClassBuilder<AdsController>& c)
{
    c.op("showAdNow", &AdsController::showAdNow);
}

void AdsController::showAdNow()
{
    AdsManager::showIfReady(engine(), AdvertService::Screen::Other);
}
