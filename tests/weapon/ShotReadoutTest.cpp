/*
 * Feeds hand-made shots straight into the scene's shot log and reads the label the readout puts on
 * the overlay. No bullet flies, so the numbers in a record are exactly those the expected text is
 * worked out from. The steps build on each other in one world: no shot, a kill, a miss that
 * replaces it, then the result panel.
 */
#include "TestWorld.h"

#include "core/GameController.h"
#include "core/ShotLog.h"
#include "core/ShotWords.h"
#include "weapon/ShotReadout.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The firing range's readout beside its mission controller.
struct Practice {
    Practice()
    {
        SceneObject& holder = w.scene().createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        controller->criminalsToKill = 99;
        w.scene().createObject("ShotReadout").addBehaviour<ShotReadout>();
        w.frames(1);
    }

    // Runs a frame first, so that a shot logged or a panel opened since the last call is already
    // on the overlay.
    std::string shown()
    {
        w.frames(1);
        for (const Overlay::Label& l : w.engine->overlay().labels())
            return l.text;
        return "nothing";
    }

    TestWorld w;
    GameController* controller = nullptr;
};

TEST(ShotReadout, AfterEveryShotShowsItsRowAndWhatToMakeOfIt)
{
    Practice range;
    EXPECT_EQ(range.shown(), "nothing") << "before the first shot";

    Shot kill;
    kill.struck = Shot::Struck::Target;
    kill.zone = "head";
    kill.killed = true;
    // Shown rounded: 300.2 gives 300 m, 0.353 gives 0.35 s and 0.61 gives 61 cm.
    kill.range = 300.2f;
    kill.flightTime = 0.353f;
    kill.drop = 0.61f;
    ShotLog::of(range.w.scene()).shots.push_back(kill);
    EXPECT_EQ(range.shown(),
        "300 m   0.35 s   drop 61 cm   head\nHead shot at 300 m: the bullet dropped 61 cm on its "
        "way.");

    Shot low;
    low.aimed = true;
    low.missUp = -0.3f;
    low.range = 600.0f;
    low.flightTime = 0.706f;
    low.drop = 2.44f;
    ShotLog::of(range.w.scene()).shots.push_back(low);
    EXPECT_EQ(range.shown(), "600 m   0.71 s   drop 244 cm   30 cm low\n" + ShotWords::why(low))
        << "the latest shot only";

    range.controller->showGameComplete();
    EXPECT_EQ(range.shown(), "nothing") << "the result panel has the whole table";
}

} // namespace
