#include "TestWorld.h"

#include "engine/ui/UiText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* kDefaultHint = "Zoom with the slider, hold your breath, fire";

// The mission's HUD as a stage lists it, with `hint` as the stage's own StageHint fields.
std::string stageWithHud(const std::string& hint)
{
    std::string text = R"({"name": "Stage", "objects": [{"template": "mission_hud", "name": "Hud")";
    if (!hint.empty()) {
        text += R"(, "children": [{"name": "StageHint", "components": [{"type": "StageHint", )";
        text += hint;
        text += "}]}]";
    }
    text += "}]}";
    return text;
}

struct Moment {
    float at;
    bool shown;
    // Of the label's own 0.9.
    float opacity;
};

TEST(StageHint, ShowsForTheFirstSixSecondsFadingOutOverTheLast)
{
    const Moment moments[] = {
        {0.05f, true, 0.9f},
        {4.0f, true, 0.9f},
        {5.25f, true, 0.45f},
        {5.9f, true, 0.06f},
        {6.1f, false, 0.0f},
        {20.0f, false, 0.0f},
    };
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(stageWithHud(""));
    const UiText& label = *w.scene().findPath("/Hud/StageHint")->getBehaviour<UiText>();
    float now = 0.0f;
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::to_string(m.at) + " s in");
        w.seconds(m.at - now);
        now = m.at;
        EXPECT_EQ(label.text, m.shown ? kDefaultHint : "");
        EXPECT_NEAR(label.color.a, m.opacity, 0.02f);
    }
}

TEST(StageHint, AStageSaysWhatItsOwnControlsAreAndForAsLongAsItSets)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(stageWithHud(R"("Text": "Tap a target to mark it", "Seconds": 2)"));
    const UiText& label = *w.scene().findPath("/Hud/StageHint")->getBehaviour<UiText>();
    w.seconds(0.5f);
    EXPECT_EQ(label.text, "Tap a target to mark it");
    w.seconds(2.0f);
    EXPECT_EQ(label.text, "");
}

TEST(StageHint, APausedMissionKeepsTheHint)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(stageWithHud(""));
    w.engine->time().setTimeScale(0.0f);
    w.seconds(10.0f);
    EXPECT_EQ(w.scene().findPath("/Hud/StageHint")->getBehaviour<UiText>()->text, kDefaultHint);
}

} // namespace
