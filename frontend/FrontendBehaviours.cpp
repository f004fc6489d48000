/*
 * Makes the front-end behaviours known to the registry passed in, one add for each class. The
 * class is given as a template argument, so its full definition has to be included above; a new
 * front-end behaviour needs both its header and its add here.
 */
#include "frontend/FrontendBehaviours.h"

#include "engine/scene/BehaviourRegistry.h"
#include "frontend/ClickSound.h"
#include "frontend/GameCompletePanelAnimController.h"
#include "frontend/MainPanelController.h"
#include "frontend/MenuController.h"
#include "frontend/SettingsPanel.h"
#include "frontend/SniperSelectPanel.h"
#include "frontend/SplashManager.h"
#include "frontend/TakeObject.h"
#include "frontend/UIController.h"
#include "frontend/UpgradePanel.h"

void registerFrontendBehaviours(BehaviourRegistry& registry)
{
    registry.add<SplashManager>();
    registry.add<MenuController>();
    registry.add<MainPanelController>();
    registry.add<SettingsPanel>();
    registry.add<UpgradePanel>();
    registry.add<SniperSelectPanel>();
    registry.add<UIController>();
    registry.add<GameCompletePanelAnimController>();
    registry.add<TakeObject>();
    registry.add<ClickSound>();
}
