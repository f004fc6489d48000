/*
 * Checks the line of advice a mission shows at its start: how long it stays, how it fades, and
 * whose controls it names. Each test loads a stage with the shipped HUD template, lets time pass
 * or feeds input, and reads the label at "/Hud/StageHint". A stage can put its own text and
 * duration over the template's, and that text then holds whatever device is used.
 */
#include "TestWorld.h"

#include "engine/input/Input.h"
#include "engine/input/Pad.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr const char* kDefaultHint = "Zoom with the slider, hold your breath, fire";

// The mission's HUD as a stage lists it, with `hint` as the stage's own StageHint fields.
std::string stageWithHud(const std::string& hint)
{
    // The hint is a piece of JSON, the bare fields without a comma at the end, placed in a child
    // that bears the name of the template's own StageHint. When it is empty the child is left out
    // and the template's values stand.
    std::string text = R"({"name": "Stage", "objects": [{"template": "mission_hud", "name": "Hud")";
    if (!hint.empty()) {
        text += R"(, "children": [{"name": "StageHint", "components": [{"type": "StageHint", )";
        text += hint;
        text += "}]}]";
    }
    text += "}]}";
    return text;
}

// The time counts from the load, not from the row before.
struct Moment {
    float at;
    bool shown;
    // Of the label's own 0.9.
    float opacity;
};

TEST(StageHint, ShowsForTheFirstSixSecondsFadingOutOverTheLast)
{
    // The opacities fit a fade over the last 1.5 s: at 5.25 s half of it is left, 0.9 × 0.75 / 1.5
    // = 0.45, and at 5.9 s it is 0.9 × 0.1 / 1.5 = 0.06.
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
        // Only the step since the last row is run, so the rows must be in rising order of time.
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
    // 2.5 s in all, past this stage's 2 s but well within the default six.
    w.seconds(2.0f);
    EXPECT_EQ(label.text, "");
}

// The default line names the controls: the pad's while the pad was the last thing used, and
// the screen's again once the player goes back to them. A stage's own line is about the stage
// and stays.
TEST(StageHint, NamesThePadsButtonsWhileThePadWasUsedLast)
{
    constexpr const char* kPadHint = "RB and LB zoom, hold A for your breath, RT fires, X reloads";
    struct Case {
        const char* what;
        std::string hint;
        void (*use)(Input&);
        const char* shown;
    };
    const Case cases[] = {
        {"nothing used yet", "", [](Input&) {}, kDefaultHint},
        {"a pad button", "", [](Input& i) { i.padButton(PadButton::RightShoulder, true); },
            kPadHint},
        {"the pad's stick", "", [](Input& i) { i.padAxis(PadAxis::RightY, -1.0f); }, kPadHint},
        {"the pad, then a finger", "",
            [](Input& i) {
                // Both inputs come before the same frame, so it is their order that decides: the
                // finger is the later one.
                i.padButton(PadButton::A, true);
                i.fingerDown(1, {10, 10});
            },
            kDefaultHint},
        {"the pad on a stage with its own line", R"("Text": "Shoot the car down")",
            [](Input& i) { i.padButton(PadButton::A, true); }, "Shoot the car down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w {LONGSHOT_SCENES_DIR};
        w.loadText(stageWithHud(c.hint));
        // The hint is already showing when the input comes, so its text has to change while it is
        // up.
        w.seconds(0.5f);
        c.use(w.engine->input());
        w.frames(1);
        EXPECT_EQ(w.scene().findPath("/Hud/StageHint")->getBehaviour<UiText>()->text, c.shown);
    }
}

TEST(StageHint, APausedMissionKeepsTheHint)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(stageWithHud(""));
    w.engine->time().setTimeScale(0.0f);
    // Ten seconds of real time would outlast the hint, but at time scale 0 no game time passes.
    w.seconds(10.0f);
    EXPECT_EQ(w.scene().findPath("/Hud/StageHint")->getBehaviour<UiText>()->text, kDefaultHint);
}

} // namespace
