/*
 * Keeps the advert service in the engine's session state; installing another destroys the one
 * before.
 */
#include "engine/platform/AdvertService.h"

#include "engine/Engine.h"

AdvertService* AdvertService::of(Engine& engine)
{
    return engine.sessionState<Slot>().service.get();
}

void AdvertService::install(Engine& engine, std::unique_ptr<AdvertService> service)
{
    engine.sessionState<Slot>().service = std::move(service);
}
