/*
 * Shows an advert when a service exists and has one ready, telling it which screen lies beneath.
 * ShowAd asks the GameController on its own object; without one it reports Other.
 */
#include "services/AdsManager.h"

#include "core/GameController.h"
#include "engine/scene/SceneObject.h"

void AdsManager::reflect(ClassBuilder<AdsManager>& c)
{
    c.op("ShowAd", &AdsManager::ShowAd);
}

void AdsManager::ShowAd()
{
    const GameController* mission = object().getBehaviour<GameController>();
    showIfReady(engine(),
        mission && mission->failureShown() ? AdvertService::Screen::Failure
                                           : AdvertService::Screen::Other);
}

void AdsManager::showIfReady(Engine& engine, AdvertService::Screen screen)
{
    AdvertService* service = AdvertService::of(engine);
    if (service && service->ready())
        service->show(screen);
}
