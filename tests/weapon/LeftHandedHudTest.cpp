/*
 * Builds a small HUD in a fresh world for each of four saved settings, runs one frame and compares
 * where two controls land on a 1280 x 720 screen. The setting goes into the store before the HUD
 * and its behaviours exist, and the rectangles are read after the frame, once the layout has had
 * its chance to be mirrored. Heights and sizes are expected to be the same in all cases; x alone
 * depends on the setting.
 */
#include "TestWorld.h"

#include "engine/core/Rect.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "weapon/LeftHandedHud.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

void expectRect(const Rect& r, float x, float y, float width, float height)
{
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, width, 1e-3f);
    EXPECT_NEAR(r.height, height, 1e-3f);
}

// A 1280 x 720 HUD with a pad over the left 72 % and a button in the bottom-right corner: stored
// left-handed, each lands where its mirror image was; anything else leaves them as drawn.
TEST(LeftHandedHud, MirrorsTheControlsLeftRightOnlyForALeftHandedPlayer)
{
    struct Case {
        std::optional<int> stored;
        bool mirrored;
    };
    // The 3 shows that the stored value is not taken as a plain non-zero flag.
    const Case cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "never saved");
        TestWorld w;
        if (c.stored)
            w.store.setInt("leftHanded", *c.stored);
        SceneObject& hud = w.scene().createObject("MissionHud");
        hud.addBehaviour<UiCanvas>().referenceHeight = 720;
        hud.addBehaviour<LeftHandedHud>();
        SceneObject& pad = w.scene().createObject("TouchpadGun", &hud);
        auto& padRect = pad.addBehaviour<UiRect>();
        padRect.anchorMax = {0.72f, 1};
        padRect.offsetMin = {24, 24};
        padRect.offsetMax = {0, -24};
        SceneObject& fire = w.scene().createObject("ButtonShoot", &hud);
        auto& fireRect = fire.addBehaviour<UiRect>();
        fireRect.anchorMin = {1, 1};
        fireRect.offsetMin = {-144, -170};
        fireRect.offsetMax = {-24, -50};
        w.frames(1);
        const glm::ivec2 screen = w.engine->screenSize();
        ASSERT_EQ(screen, glm::ivec2(1280, 720));
        // The pad runs from 24 to 0.72 * 1280 = 921.6, so it is 897.6 wide; mirrored, its left
        // edge is at 358.4.
        const float padWidth = 0.72f * 1280 - 24;
        expectRect(UiLayout::rectOf(pad, screen), c.mirrored ? 1280 - 24 - padWidth : 24, 24,
            padWidth, 672);
        expectRect(UiLayout::rectOf(fire, screen), c.mirrored ? 24 : 1280 - 144, 550, 120, 120);
    }
}

} // namespace
