/*
 * Starts the adverts as the splash scene begins, then adds up frame times and requests the menu
 * scene once.
 */
#include "frontend/SplashManager.h"

#include "core/LabelText.h"
#include "engine/Engine.h"
#include "engine/platform/AdvertService.h"

#include <algorithm>
#include <cctype>

void SplashManager::reflect(ClassBuilder<SplashManager>& c)
{
    // An empty result means the identifier passes; other text is the complaint.
    c.field("gameId", &SplashManager::gameId).check([](const SplashManager& s) -> std::string {
        return isGameId(s.gameId) ? "" : "must be a game identifier of seven digits";
    });
}

bool SplashManager::isGameId(const std::string& id)
{
    // Taking unsigned char matters, since std::isdigit is undefined for negative values. "1234567"
    // passes, "123456" does not.
    return id.size() == kGameIdDigits
        && std::all_of(id.begin(), id.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

void SplashManager::onStarted()
{
    isLoaded = false;
    // The menu that follows is a first visit: it stays on its main page.
    LabelText::onStart(engine()) = true;
    initialiseAdverts(gameId, false);
}

void SplashManager::onFrame()
{
    timer += engine().time().deltaTime();
    // isLoaded stops later frames from requesting the menu again while this scene still runs.
    if (timer > kSplashSeconds && !isLoaded) {
        engine().loadScene(kMenuScene);
        isLoaded = true;
    }
}

void SplashManager::initialiseAdverts(const std::string& id, bool testMode)
{
    if (AdvertService* adverts = AdvertService::of(engine()))
        adverts->initialise(id, testMode);
}
