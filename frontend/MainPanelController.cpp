/*
 * Brings the menu's sound in line with the stored setting when the panel starts, and again when
 * the setting is switched. Both paths go through showSoundSetting; only the start also plays the
 * music.
 */
#include "frontend/MainPanelController.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

namespace {
// Lets the panel's first frame settle before its animation hook runs.
constexpr float kShowMenusDelay = 0.1f;
} // namespace

void MainPanelController::reflect(ClassBuilder<MainPanelController>& c)
{
    c.field("sound", &MainPanelController::sound);
    c.op("showMenus", &MainPanelController::showMenus)
        .op("showMissionPanel", &MainPanelController::showMissionPanel)
        .op("soundSwitched", &MainPanelController::soundSwitched);
}

void MainPanelController::onStarted()
{
    // Called by name, so the string has to match the op bound in reflect.
    delayedCall("showMenus", kShowMenusDelay);
    if (!showSoundSetting())
        return;
    if (auto* music = object().getBehaviour<AudioEmitter>())
        music->play();
}

void MainPanelController::soundSwitched()
{
    showSoundSetting();
}

bool MainPanelController::showSoundSetting()
{
    // Any stored value but 1 counts as off.
    const bool soundOn = SaveKeys::read(engine().store(), SaveKeys::kSound) == 1;
    if (sound)
        sound->setActive(soundOn);
    return soundOn;
}
