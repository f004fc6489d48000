#include "app/Autoplay.h"

#include "TestWorld.h"
#include "core/GameController.h"
#include "engine/platform/AdvertService.h"
#include "services/HouseAdvert.h"
#include "services/HouseAdvertService.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The autoplay waits out a house advert's countdown and closes it with a click on its close
// button, wherever it comes up, so that a run goes on from the menu or a paused mission.
TEST(Autoplay, ClosesAHouseAdvertByItsCloseButtonOnceItCan)
{
    struct Case {
        const char* name;
        int scene;
    };
    for (const Case& c : {Case {"menu", 1}, Case {"paused stage 0", 2}}) {
        SCOPED_TRACE(c.name);
        TestWorld w {LONGSHOT_SCENES_DIR};
        AdvertService::install(*w.engine, std::make_unique<HouseAdvertService>(*w.engine));
        AdvertService& adverts = *AdvertService::of(*w.engine);
        adverts.initialise("1234567", false);
        w.engine->loadScene(c.scene);
        ASSERT_EQ(w.scene().index(), c.scene);
        w.frames(2);
        if (GameController* mission = w.scene().findBehaviour<GameController>())
            mission->pauseGame();
        else
            adverts.show(AdvertService::Screen::Other);
        const HouseAdvert* card = w.scene().findBehaviour<HouseAdvert>();
        ASSERT_NE(card, nullptr);
        const double shownAt = card->shownAt;

        Autoplay player(Autoplay::Mode::Win);
        double closedAt = -1;
        for (int frame = 0; frame < 600 && closedAt < 0; ++frame) {
            player.beforeFrame(*w.engine);
            w.engine->runFrame(1.0f / 60.0f);
            if (!w.scene().findBehaviour<HouseAdvert>())
                closedAt = w.engine->time().unscaledTime();
        }
        ASSERT_GE(closedAt, 0.0) << "still up";
        EXPECT_GE(closedAt - shownAt, HouseAdvert::kClosableAfter);
        EXPECT_LT(closedAt - shownAt, HouseAdvert::kClosableAfter + 0.1);
        EXPECT_EQ(w.engine->time().paused(), c.scene == 2) << "the pause stays";
    }
}

} // namespace
