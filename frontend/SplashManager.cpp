#include "frontend/SplashManager.h"

#include "core/LabelText.h"
#include "engine/Engine.h"

void SplashManager::reflect(ClassBuilder<SplashManager>& c)
{
    c.field("gameId", &SplashManager::gameId);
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
    if (timer > kSplashSeconds && !isLoaded) {
        engine().loadScene(kMenuScene);
        isLoaded = true;
    }
}

// There is no advertising service yet; it will be started from here with the build's id.
void SplashManager::initialiseAdverts(const std::string&, bool) { }
