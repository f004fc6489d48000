#include "TestWorld.h"

#include "core/GameController.h"
#include "core/LabelText.h"
#include "effects/CameraPlayController.h"
#include "engine/ui/UiButton.h"
#include "frontend/MenuController.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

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

namespace {

// The level design of the campaign, stage by stage: the kills that win it and the vision aid
// it offers (none, or the filter and the night look), as the mission scenes must ship them.
struct StageDesign {
    int stage;
    int kills;
    int effect; // -1 without a vision aid
    int nightLook;
};

constexpr StageDesign kCampaign[] = {
    {0, 1, -1, 0},
    {1, 1, 0, 0},
    {2, 1, -1, 0},
    {3, 1, 1, 0},
    {4, 10, 0, 4},
    {5, 1, -1, 0},
    {6, 1, 2, 0},
    {7, 1, -1, 0},
    {8, 1, -1, 0},
    {9, 3, 0, 7},
    {10, 1, -1, 0},
    {11, 3, 0, 1},
    {12, 3, -1, 0},
    {13, 3, 0, 6},
    {14, 8, -1, 0},
    {15, 1, -1, 0},
    {16, 1, -1, 0},
    {17, 6, 1, 0},
    {18, 3, -1, 0},
    {19, 1, 0, 8},
};

TEST(CampaignDesign, EveryStageShipsItsMissionWithTheKillsAndTheVisionAidOfItsDesign)
{
    static_assert(std::size(kCampaign) == LabelText::kStageCount);
    for (const StageDesign& d : kCampaign) {
        SCOPED_TRACE("stage " + std::to_string(d.stage));
        TestWorld w {LONGSHOT_SCENES_DIR};
        const int scene = d.stage + 2;
        std::string error;
        ASSERT_TRUE(w.engine->loadSceneFile(w.engine->sceneFile(scene), scene, &error)) << error;
        const GameController* mission = w.scene().findBehaviour<GameController>();
        ASSERT_NE(mission, nullptr);
        EXPECT_EQ(mission->criminalsToKill, d.kills);
        const std::vector<CameraPlayController*> aids
            = w.scene().findAllBehaviours<CameraPlayController>();
        if (d.effect < 0) {
            EXPECT_TRUE(aids.empty());
            continue;
        }
        ASSERT_EQ(aids.size(), 1u);
        EXPECT_EQ(aids[0]->effectNumber, d.effect);
        if (d.effect == 0) {
            EXPECT_EQ(aids[0]->nightvissionType, d.nightLook);
        }
    }
}

} // namespace
