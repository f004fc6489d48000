/*
 * Loads the sandbox mission and works it by clicking its real buttons, then reads the outcome from
 * panels, clock, store and log. Kills are not played out: the tests write the controller's count
 * and let time run for it to react. Each test gets a fresh fixture, so no pause, coins or count
 * carries over.
 */
#include "TestWorld.h"

#include "core/GameController.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

namespace {

// The shipped sandbox mission, driven through its own buttons as a player would.
struct Sandbox : ::testing::Test {
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // The world is declared last but is still built before this body runs.
    Sandbox()
    {
        std::string error;
        EXPECT_TRUE(
            w.engine->loadSceneFile(std::string(LONGSHOT_SCENES_DIR) + "/sandbox.json", -1, &error))
            << error;
        w.frames(1);
    }
    SceneObject& at(const char* path)
    {
        SceneObject* o = w.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    bool click(const char* path) { return at(path).getBehaviour<UiButton>()->click(); }
    std::string text(const char* path) { return at(path).getBehaviour<UiText>()->text; }
    GameController& controller() { return *at("/GameController").getBehaviour<GameController>(); }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

TEST_F(Sandbox, PauseShowsTheBriefingAndResumeGoesOn)
{
    // Stored before the click: the titles and picture expected below are those of stage 3.
    w.store.setInt("currentStage", 3);
    ASSERT_TRUE(click("/GameController/Canvas/PauseButton"));
    // No frame runs between click and check, so the pause must take hold within the click itself.
    EXPECT_EQ(w.engine->time().timeScale(), 0.0f);
    EXPECT_TRUE(at("/GameController/Canvas/PausePanel").activeSelf());
    EXPECT_EQ(text("/GameController/Canvas/PausePanel/Title1"), "Save");
    EXPECT_EQ(text("/GameController/Canvas/PausePanel/Title2"), "The Hostage");
    EXPECT_EQ(
        at("/GameController/Canvas/PausePanel/StagePicture").getBehaviour<UiImage>()->picture.name,
        "stage3");

    ASSERT_TRUE(click("/GameController/Canvas/PausePanel/ResumeButton"));
    EXPECT_EQ(w.engine->time().timeScale(), 1.0f);
    EXPECT_FALSE(at("/GameController/Canvas/PausePanel").activeSelf());
}

TEST_F(Sandbox, ThreeKillsWinAndTheResultButtonLeadsToTheMenu)
{
    controller().criminalsKilled = 3;
    // The result is not expected at once; the panel has 2.1 seconds to come up.
    w.seconds(2.1f);
    EXPECT_TRUE(at("/GameController/Canvas/ResultPanel").activeSelf());
    EXPECT_EQ(text("/GameController/Canvas/ResultPanel/MissionText"), "ACCOMPLISHED");
    EXPECT_EQ(text("/GameController/Canvas/ResultPanel/Coins"), "1600");
    // The reward must be saved as well as shown; a missing key would read 0 and fail.
    EXPECT_EQ(w.store.getInt("coins", 0), 1600);

    ASSERT_TRUE(click("/GameController/Canvas/ResultPanel/NextButton"));
    // The scene is checked a frame after the click that asks for it.
    w.frames(1);
    // The menu scene, or, until it ships, the refusal that says it was asked for.
    const bool menuAsked = w.scene().index() == 1
        || (!w.log.lines().empty() && w.log.lines().back().rfind("scene 1 not loaded", 0) == 0);
    EXPECT_TRUE(menuAsked);
}

TEST_F(Sandbox, TheActionCameraComesOnForTheLastTarget)
{
    EXPECT_FALSE(at("/ActionCamera").activeSelf());
    // Three kills win, so two leave one target.
    controller().criminalsKilled = 2;
    w.frames(1);
    EXPECT_TRUE(at("/ActionCamera").activeSelf());
}

} // namespace
