#include "StoredExtremes.h"

#include "app/GameRegistry.h"
#include "core/LabelText.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// Every panel of the shipped menu that reads or writes the store, through its buttons, and on
// into the mission.
constexpr const char* kTaps[]
    = {"/Menu/MissionPanel/Frame/NextButton", "/Menu/MissionPanel/Frame/PreviousButton",
        "/Menu/MissionPanel/Frame/CloseButton", "/Menu/MainPanel/SettingsButton",
        "/Menu/SettingsPanel/Frame/FxButton", "/Menu/SettingsPanel/Frame/SoundButton",
        "/Menu/SettingsPanel/Frame/CloseButton", "/Menu/MainPanel/UpgradesButton",
        "/Menu/UpgradePanel/Frame/BreathTab", "/Menu/UpgradePanel/Frame/BreathPage/BuyButton",
        "/Menu/UpgradePanel/Frame/StabilityTab", "/Menu/UpgradePanel/Frame/StabilityPage/BuyButton",
        "/Menu/UpgradePanel/Frame/EnergyTab", "/Menu/UpgradePanel/Frame/EnergyPage/BuyButton",
        "/Menu/UpgradePanel/Frame/RiflesTab", "/Menu/UpgradePanel/Frame/RiflePage/NextButton",
        "/Menu/UpgradePanel/Frame/RiflePage/EquipButton", "/Menu/UpgradePanel/Frame/CloseButton",
        "/Menu/MainPanel/PlayButton", "/Menu/MissionPanel/Frame/StartButton"};

// The shipped menu over a store that holds one extreme under every key: each tap runs without
// undefined behaviour (the sanitizer build halts on the first report), and what the menu
// writes lies within its key's range (the energy of -10 once made the refill store -5 lives).
TEST(StoredExtremes, TheMenuRunsOverAnyStoredValue)
{
    for (size_t row = 0; row < std::size(kStoredExtremes); ++row) {
        const StoredExtreme& extreme = kStoredExtremes[row];
        SCOPED_TRACE(extreme.name);
        const std::string dir = ::testing::TempDir() + "longshot-menu-extremes-"
            + std::to_string(::getpid()) + "-" + std::to_string(row);
        prepareStoreFolder(dir, extreme);
        const std::string file = KeyValueStore::fileIn(dir);
        {
            Log log;
            log.setEcho(false);
            KeyValueStore store(file, &log);
            BehaviourRegistry registry;
            registerAllBehaviours(registry);
            Engine engine(registry, store, log, Engine::Settings {LONGSHOT_SCENES_DIR, 7});
            LabelText::onStart(engine) = false;
            engine.loadScene(1);
            ASSERT_EQ(engine.scene()->index(), 1)
                << (log.lines().empty() ? "" : log.lines().back());
            engine.runFrame(1.0f / 60.0f);
            for (const char* path : kTaps) {
                SceneObject* button = engine.scene()->findPath(path);
                ASSERT_NE(button, nullptr) << path;
                button->getBehaviour<UiButton>()->click();
                engine.runFrame(1.0f / 60.0f);
            }
            for (int frame = 0; frame < 10; ++frame)
                engine.runFrame(1.0f / 60.0f);
        }
        const KeyValueStore after(file);
        EXPECT_EQ(writtenOutOfRange(after, extreme), "");
        std::filesystem::remove_all(dir);
    }
}

} // namespace
