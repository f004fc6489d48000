/*
 * Checks the words made from a shot's numbers: where it went, why it missed, the table's cells,
 * and which shot explains a failed mission. The shots are built by hand with hit and miss and
 * passed straight to the functions, so no world or frame is needed. The line breaking that
 * ShotTable applies to the reason is checked here too, on plain strings.
 */
#include "core/ShotWords.h"
#include "core/Shot.h"
#include "core/ShotTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A shot that struck somebody. The miss fields keep their defaults, since the words for a hit are
// told from the zone, the range and the drop.
Shot hit(Shot::Struck struck, const char* zone, bool killed, float range, float drop)
{
    Shot shot;
    shot.struck = struck;
    shot.zone = zone;
    shot.killed = killed;
    shot.range = range;
    shot.flightTime = range / 850.0f;
    shot.drop = drop;
    return shot;
}

// A shot that was aimed at a target but struck nothing. Offsets are in metres, positive for high
// and right, negative for low and left.
Shot miss(float up, float right, float range, float drop, float sway = 0.0f, bool held = false)
{
    Shot shot;
    shot.aimed = true;
    shot.missUp = up;
    shot.missRight = right;
    shot.range = range;
    shot.flightTime = range / 850.0f;
    shot.drop = drop;
    shot.sway = sway;
    shot.breathHeld = held;
    return shot;
}

struct WordsCase {
    const char* what;
    Shot shot;
    const char* where;
    const char* why;
};

TEST(ShotWords, EachKindOfShotIsToldInAPlayersWords)
{
    // The distance is the whole offset and the direction its larger part: 0.30 up and 0.1 left
    // make 0.316 m, told as 32 cm high. A low miss is put down to the drop if the drop is big
    // enough to matter: 61 cm explains 42 cm low, 2 cm does not explain 40. That reason goes
    // before sway, and sway counts only while the breath is not held. A miss of 0.1 cm still reads
    // 1 cm, never 0.
    const WordsCase cases[] = {
        {"low, the drop's doing", miss(-0.42f, 0.05f, 380.0f, 0.61f), "42 cm low",
            "Missed by 42 cm low: the bullet dropped 61 cm over 380 m. Aim a little higher."},
        {"low, far more than the drop", miss(-0.40f, 0.0f, 50.0f, 0.02f), "40 cm low",
            "Missed by 40 cm low at 50 m. Aim a little higher."},
        {"high, steady", miss(0.30f, -0.1f, 200.0f, 0.27f, 0.0005f), "32 cm high",
            "Missed by 32 cm high at 200 m. Aim a little lower."},
        {"left, swaying", miss(0.05f, -0.25f, 300.0f, 0.6f, 0.01f), "25 cm left",
            "Missed by 25 cm left at 300 m: the scope was swaying. Hold your breath before you "
            "fire."},
        {"right, swaying but the breath held", miss(0.0f, 0.25f, 300.0f, 0.6f, 0.01f, true),
            "25 cm right", "Missed by 25 cm right at 300 m. Aim a little further left."},
        {"low and swaying: still the drop", miss(-0.5f, 0.0f, 600.0f, 2.44f, 0.02f), "50 cm low",
            "Missed by 50 cm low: the bullet dropped 244 cm over 600 m. Aim a little higher."},
        {"a graze reads 1 cm", miss(0.001f, 0.0f, 150.0f, 0.15f), "1 cm high",
            "Missed by 1 cm high at 150 m. Aim a little lower."},
        {"nobody aimed at", Shot {}, "missed",
            "The shot went nowhere near a target. Put the crosshair on him before you fire."},
        {"a bystander", hit(Shot::Struck::Bystander, "body", false, 120.4f, 0.1f), "bystander",
            "You hit a bystander in the body at 120 m. Wait until nobody is near your line of "
            "fire."},
        {"a kill", hit(Shot::Struck::Target, "head", true, 380.0f, 0.98f), "head",
            "Head shot at 380 m: the bullet dropped 98 cm on its way."},
        {"a target who lives", hit(Shot::Struck::Target, "body", false, 250.0f, 0.43f), "body",
            "Hit in the body at 250 m, but not enough to stop him. Aim for the head."},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShotWords::where(c.shot), c.where);
        EXPECT_EQ(ShotWords::why(c.shot), c.why);
    }
}

TEST(ShotWords, TheTableCellsRoundToWhatAPlayerReads)
{
    // The flight time is 379.6 / 850 = 0.4466 s, which rounds to 0.45.
    const Shot shot = miss(-0.4f, 0.0f, 379.6f, 0.9803f);
    EXPECT_EQ(ShotWords::range(shot), "380 m");
    EXPECT_EQ(ShotWords::flightTime(shot), "0.45 s");
    EXPECT_EQ(ShotWords::drop(shot), "98 cm");
    // Nothing struck and nobody aimed at: nothing to measure.
    EXPECT_EQ(ShotWords::range(Shot {}), "-");
    EXPECT_EQ(ShotWords::flightTime(Shot {}), "-");
    EXPECT_EQ(ShotWords::drop(Shot {}), "-");
}

struct FailedCase {
    const char* what;
    std::vector<Shot> shots;
    std::string expected;
};

TEST(ShotWords, AFailedMissionIsToldByTheShotThatTellsMost)
{
    const Shot kill = hit(Shot::Struck::Target, "head", true, 380.0f, 0.98f);
    // This one killed as well, yet it must count as a bystander and not as a kill.
    const Shot bystander = hit(Shot::Struck::Bystander, "head", true, 120.0f, 0.1f);
    const Shot low = miss(-0.42f, 0.0f, 380.0f, 0.61f);
    const Shot wide = miss(0.0f, 0.3f, 300.0f, 0.6f);
    // A bystander goes first wherever he stands in the list, then the last miss, even with a kill
    // after it. The expected texts come from why itself, so these rows test the choice of shot and
    // not its wording.
    const FailedCase cases[] = {
        {"no shot", {}, "You did not fire a shot."},
        {"a bystander before a later miss", {bystander, low}, ShotWords::why(bystander)},
        {"a bystander after a miss", {wide, kill, bystander}, ShotWords::why(bystander)},
        {"the last miss, not an earlier one", {low, wide, kill}, ShotWords::why(wide)},
        {"every shot a kill: another reason", {kill, kill}, ""},
    };
    for (const FailedCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShotWords::whyFailed(c.shots), c.expected);
    }
}

TEST(ShotTable, TheWhySentenceIsBrokenAtSpacesToFitItsBox)
{
    struct Case {
        const char* text;
        int length;
        const char* expected;
    };
    // A line may be exactly as long as the limit: "Missed by 42 cm low:" has 20 characters and
    // stays whole. "the bullet dropped" has 18, and " 61" would make it 21, so the break comes
    // before it. A word longer than the limit gets a line of its own and is not cut.
    const Case cases[] = {
        {"Missed by 42 cm low: the bullet dropped 61 cm over 380 m.", 20,
            "Missed by 42 cm low:\nthe bullet dropped\n61 cm over 380 m."},
        {"short enough", 20, "short enough"},
        {"a unbreakableword here", 5, "a\nunbreakableword\nhere"},
        {"", 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShotTable::wrapped(c.text, c.length), c.expected);
    }
}

} // namespace
