#include "TestWorld.h"

#include "core/GameController.h"
#include "core/LabelText.h"
#include "engine/ui/UiButton.h"
#include "frontend/MenuController.h"

#include <gtest/gtest.h>

namespace {

// The shipped campaign, from the splash through the first mission and back, as a player
// clicks through it.
struct Campaign : ::testing::Test {
    void load(int scene)
    {
        std::string error;
        ASSERT_TRUE(w.engine->loadSceneFile(w.engine->sceneFile(scene), scene, &error)) << error;
    }
    bool click(const char* path)
    {
        SceneObject* o = w.scene().findPath(path);
        return o && o->getBehaviour<UiButton>() && o->getBehaviour<UiButton>()->click();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(Campaign, SplashMenuFirstMissionAndBackWithTheNextStageUnlocked)
{
    load(0);
    w.seconds(5.5f);
    ASSERT_EQ(w.scene().index(), 1) << "the splash leads to the menu";

    ASSERT_TRUE(click("/Menu/MainPanel/PlayButton"));
    ASSERT_TRUE(click("/Menu/MissionPanel/Frame/StartButton"));
    w.frames(1);
    ASSERT_EQ(w.scene().index(), 2) << "start loads stage 0";
    EXPECT_EQ(w.store.getInt("lives", 5), 4) << "a start costs a life";

    // The mission is won (the criminal's death is counted by the damage rules).
    auto* gc = w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    gc->criminalsKilled = 1;
    w.seconds(2.1f);
    EXPECT_EQ(gc->MissionText->text, "ACCOMPLISHED");
    ASSERT_TRUE(click("/GameController/Canvas/ResultPanel/NextButton"));
    w.frames(1);
    ASSERT_EQ(w.scene().index(), 1) << "the result button leads back to the menu";
    EXPECT_EQ(w.store.getInt("levelCleared", 0), 1);
    EXPECT_EQ(w.store.getInt("coins", 0), 600);
    EXPECT_EQ(w.store.getInt("lives", 0), 5);

    // Back from a mission the menu opens the stored stage's briefing at once: stage 1, now
    // unlocked, which a start plays in its own scene.
    w.frames(1);
    auto* menu = w.scene().findBehaviour<MenuController>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title2Text->text, LabelText::Title2()[1]);
    EXPECT_EQ(menu->descriptionText->text.find(MenuController::kNotBuiltText), std::string::npos);
    ASSERT_TRUE(click("/Menu/MissionPanel/Frame/StartButton"));
    w.frames(1);
    EXPECT_EQ(w.scene().index(), 3) << "start loads stage 1";
    EXPECT_EQ(w.store.getInt("lives", 5), 4);
}

} // namespace
