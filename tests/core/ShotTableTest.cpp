/*
 * Checks the table of shots on the result panel: which shots it lists, how its heading counts them
 * and when it gives a reason for a failure. Shots are put straight into the scene's ShotLog, then
 * a call on the GameController ends the mission and opens the panel, and the table's text labels
 * are read back. Each column is one text with a line for its title and one for each listed shot,
 * so the columns must keep the same order of shots.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/GameController.h"
#include "core/ShotLog.h"
#include "core/ShotTable.h"
#include "core/ShotWords.h"
#include "engine/ui/UiText.h"

#include <string>
#include <vector>

namespace {

// The mission controller with a result panel that holds the shot table, as the mission template
// has them: the panel is hidden until a result opens it.
struct ResultPanel {
    // The panel is hidden before the first frame runs, so the table is first seen when a result
    // opens it.
    ResultPanel()
    {
        SceneObject& holder = w.scene().createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        controller->criminalsToKill = 99;
        SceneObject& panel = w.scene().createObject("ResultPanel", &holder);
        controller->GameCompletePanel = &panel;
        table = &panel.addBehaviour<ShotTable>();
        table->Heading = &label(panel, "Heading");
        table->Ranges = &label(panel, "Ranges");
        table->Times = &label(panel, "Times");
        table->Drops = &label(panel, "Drops");
        table->Wheres = &label(panel, "Wheres");
        table->Why = &label(panel, "Why");
        panel.setActive(false);
        w.frames(1);
    }

    UiText& label(SceneObject& panel, const char* name)
    {
        return w.scene().createObject(name, &panel).addBehaviour<UiText>();
    }

    // A shot that killed at `metres`.
    void shotAt(float metres)
    {
        // The flight is reckoned at a steady 850 m/s and the drop as half of 9.81 times the time
        // squared: 400 m gives 0.47 s and 1.09 m, shown as 109 cm.
        Shot shot;
        shot.struck = Shot::Struck::Target;
        shot.zone = "head";
        shot.killed = true;
        shot.range = metres;
        shot.flightTime = metres / 850.0f;
        shot.drop = 0.5f * 9.81f * shot.flightTime * shot.flightTime;
        ShotLog::of(w.scene()).shots.push_back(shot);
    }

    const std::string& text(const Ref<UiText>& label) const { return label->text; }

    TestWorld w;
    GameController* controller = nullptr;
    ShotTable* table = nullptr;
};

TEST(ShotTable, TheLatestShotsFillTheColumnsAsTheFailurePanelOpens)
{
    ResultPanel r;
    for (int i = 1; i <= 7; ++i)
        r.shotAt(100.0f * static_cast<float>(i));
    // The latest shot is a miss, so that there is something to explain once the mission fails.
    Shot low;
    low.aimed = true;
    low.missUp = -0.42f;
    low.range = 380.0f;
    low.flightTime = 0.447f;
    low.drop = 0.98f;
    ShotLog::of(r.w.scene()).shots.push_back(low);

    // No frame runs between this call and the checks: the table has to be full by the time the
    // call returns.
    r.controller->onEscaped();

    // Of eight shots the table lists the last five, oldest first: 400 to 700 m and the miss at 380
    // m. The first three are left out but still counted in the heading.
    EXPECT_EQ(r.text(r.table->Heading), "LAST 5 OF 8 SHOTS");
    EXPECT_EQ(r.text(r.table->Ranges), "RANGE\n400 m\n500 m\n600 m\n700 m\n380 m");
    EXPECT_EQ(r.text(r.table->Times), "TIME\n0.47 s\n0.59 s\n0.71 s\n0.82 s\n0.45 s");
    EXPECT_EQ(r.text(r.table->Drops), "DROP\n109 cm\n170 cm\n244 cm\n333 cm\n98 cm");
    EXPECT_EQ(r.text(r.table->Wheres), "WHERE\nhead\nhead\nhead\nhead\n42 cm low");
    EXPECT_EQ(
        r.text(r.table->Why), ShotTable::wrapped(ShotWords::why(low), r.table->WhyLineLength));
    EXPECT_NE(r.text(r.table->Why).find('\n'), std::string::npos) << "broken to fit its box";
}

struct OutcomeCase {
    const char* what;
    int shots;
    bool won;
    const char* heading;
    const char* ranges;
    const char* why;
};

TEST(ShotTable, OnlyAFailedMissionSaysWhy)
{
    // The reason stays empty for a won mission, and also for a failed one whose shots all killed,
    // as no shot explains that failure. Without shots a column keeps only its title.
    const OutcomeCase cases[] = {
        {"won with one shot", 1, true, "1 SHOT", "RANGE\n300 m", ""},
        {"won with two", 2, true, "2 SHOTS", "RANGE\n300 m\n300 m", ""},
        {"failed without firing", 0, false, "NO SHOTS FIRED", "RANGE", "You did not fire a shot."},
        {"failed, every shot a kill", 1, false, "1 SHOT", "RANGE\n300 m", ""},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResultPanel r;
        for (int i = 0; i < c.shots; ++i)
            r.shotAt(300.0f);
        if (c.won)
            r.controller->showGameComplete();
        else
            r.controller->onEscaped();
        EXPECT_EQ(r.text(r.table->Heading), c.heading);
        EXPECT_EQ(r.text(r.table->Ranges), c.ranges);
        EXPECT_EQ(r.text(r.table->Why), c.why);
    }
}

// A second bullet of the mission may still be in flight as the panel opens.
TEST(ShotTable, AShotThatLandsAfterThePanelOpenedJoinsTheTable)
{
    ResultPanel r;
    r.shotAt(300.0f);
    r.controller->showGameComplete();
    r.shotAt(450.0f);
    // A late shot does need a frame: the open table takes it up from the log then, with no call
    // from the controller.
    r.w.frames(1);
    EXPECT_EQ(r.text(r.table->Heading), "2 SHOTS");
    EXPECT_EQ(r.text(r.table->Ranges), "RANGE\n300 m\n450 m");
}

} // namespace
