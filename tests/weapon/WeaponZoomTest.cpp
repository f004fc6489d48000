/*
 * Checks how a camera's field of view switches the weapon between a crosshair with the rifle model
 * in sight and a scope picture with the model hidden. Scope builds the player, camera, weapon
 * holder and parts; a test then changes the field of view through view(), which runs a frame, and
 * reads the pictures on the overlay and the active flags of the parts. The last test builds its
 * own world, as it needs a holder without a parent.
 */
#include "TestWorld.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/Pictures.h"
#include "engine/render/ViewCamera.h"
#include "engine/ui/Overlay.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/WeaponZoom.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The player with its view camera and, beside it, the weapon holder with the overlay: two
// rifle parts with renderers (one with a renderer below it too) and an empty mount point.
struct Scope {
    // The members are initialised in the order they are declared here. The world comes first
    // because the references after it are to objects made in it, and the player comes before the
    // camera and the holder, which are created under it.
    TestWorld w;
    SceneObject& player;
    ViewCamera& camera;
    SceneObject& holder;
    WeaponZoom& zoom;
    // Filled by drawable() in order of creation: Body, Scope, Lens. The world owns the objects.
    std::vector<SceneObject*> drawables;
    SceneObject& mount;

    explicit Scope(bool pictures = true)
        : player(w.scene().createObject("Player"))
        , camera(w.scene().createObject("FPSCamera", &player).addBehaviour<ViewCamera>())
        , holder(w.scene().createObject("Weapon", &player))
        , zoom(holder.addBehaviour<WeaponZoom>())
        , mount(w.scene().createObject("Mount", &holder))
    {
        // Above the threshold, so the first frame below leaves the weapon unzoomed with its model
        // in sight.
        camera.fieldOfView = 60.0f;
        if (pictures) {
            zoom.CrosshairImg = ImageAsset {"crosshair"};
            zoom.CrosshairZoom = ImageAsset {"scope"};
        }
        SceneObject& body = drawable("Body", holder);
        drawable("Lens", drawable("Scope", body));
        w.frames(1);
    }

    SceneObject& drawable(const std::string& name, SceneObject& under)
    {
        SceneObject& part = w.scene().createObject(name, &under);
        part.addBehaviour<MeshRenderer>();
        drawables.push_back(&part);
        return part;
    }

    void view(float fieldOfView)
    {
        camera.fieldOfView = fieldOfView;
        w.frames(1);
    }

    // The parts have to agree, and the answer is the first one's. Since activeSelf() is a part's
    // own flag, a nested part that was merely out of sight through its parent would be reported
    // here.
    bool modelShown() const
    {
        for (const SceneObject* part : drawables)
            EXPECT_EQ(part->activeSelf(), drawables.front()->activeSelf()) << part->name();
        return drawables.front()->activeSelf();
    }

    const std::vector<Overlay::Picture>& pictures() { return w.engine->overlay().pictures(); }
};

struct ThresholdCase {
    float fieldOfView;
    bool cameraOn;
    bool zoomed;
};

TEST(WeaponZoom, AtOrBelowTheThresholdDrawsTheScopeAndHidesTheModel)
{
    // The threshold is 45 and belongs to the zoomed side. The last case has a narrow view on a
    // camera that is switched off, which does not count as zoomed.
    const ThresholdCase cases[] = {{60.0f, true, false}, {45.1f, true, false}, {45.0f, true, true},
        {44.9f, true, true}, {2.0f, true, true}, {2.0f, false, false}};
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(
            "field of view " + std::to_string(c.fieldOfView) + (c.cameraOn ? "" : ", camera off"));
        Scope s;
        s.camera.setEnabled(c.cameraOn);
        s.view(c.fieldOfView);

        EXPECT_EQ(s.zoom.IsZoom, c.zoomed);
        EXPECT_EQ(s.modelShown(), !c.zoomed);
        EXPECT_TRUE(s.mount.activeSelf()) << "an object without a renderer stays";
        // One picture is enough for the scope too: at 1280 x 720 its square is 1296 wide and
        // reaches past both sides, so no bars are needed.
        ASSERT_EQ(s.pictures().size(), 1u);
        EXPECT_EQ(s.pictures()[0].image.name, c.zoomed ? "scope" : "crosshair");
    }
}

TEST(WeaponZoom, ShowsTheModelAgainWhenTheViewWidens)
{
    Scope s;
    s.view(10.0f);
    ASSERT_FALSE(s.modelShown());
    s.view(60.0f);
    EXPECT_TRUE(s.modelShown());
    EXPECT_FALSE(s.zoom.IsZoom);
}

TEST(WeaponZoom, DrawsTheCrosshairAtItsOwnSizeInTheCentreAtEightyPercent)
{
    Scope s;
    s.view(60.0f);
    const Picture crosshair = Pictures::make("crosshair");
    const float w = static_cast<float>(crosshair.width);
    const float h = static_cast<float>(crosshair.height);
    ASSERT_EQ(s.pictures().size(), 1u);
    const Overlay::Picture& drawn = s.pictures()[0];
    // Centred on (640, 360), the middle of the 1280 x 720 screen, by taking off half the picture's
    // own width and height.
    EXPECT_EQ(drawn.rect, (Rect {640.0f - w / 2, 360.0f - h / 2, w, h}));
    EXPECT_EQ(drawn.tint, (Color {1.0f, 1.0f, 1.0f, 0.8f}));
}

struct ScreenCase {
    int width;
    int height;
    Rect square;
};

// The square as the scope is drawn on every screen; beside it, where the screen is wider than
// the square, black bars close the view to the edges.
TEST(WeaponZoom, DrawsTheScopeInASquareOfOnePointEightScreenHeightsAndClosesTheSidesBeyondIt)
{
    // For 1920 x 1080 the side is 1.8 * 1080 = 1944, so x is (1920 - 1944) / 2 = -12 and y is
    // (1080 - 1944) / 2 = -432. On a screen 2340 wide the same square leaves 198 open on each
    // side.
    const ScreenCase cases[] = {{1920, 1080, {-12.0f, -432.0f, 1944.0f, 1944.0f}},
        {1280, 720, {-8.0f, -288.0f, 1296.0f, 1296.0f}},
        {2340, 1080, {198.0f, -432.0f, 1944.0f, 1944.0f}},
        {1280, 590, {109.0f, -236.0f, 1062.0f, 1062.0f}}};
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Scope s;
        s.w.engine->setScreenSize({c.width, c.height});
        s.view(4.0f);
        ASSERT_GE(s.pictures().size(), 1u);
        EXPECT_EQ(s.pictures()[0].rect, c.square);
        EXPECT_EQ(s.pictures()[0].tint, Color::white());
        // Every column of the screen is under the square or under an opaque black bar, top to
        // bottom.
        float covered = std::max(c.square.width + std::min(c.square.x, 0.0f) * 2, 0.0f);
        // The total starts with the part of the square that is on the screen: 1944 - 2 * 12 = 1920
        // on the first screen, which needs no bar. On the 2340 one it starts at 1944, and the bars
        // have to bring the other 396.
        for (size_t i = 1; i < s.pictures().size(); ++i) {
            const Overlay::Picture& bar = s.pictures()[i];
            EXPECT_EQ(bar.tint, Color::black());
            EXPECT_EQ(bar.rect.y, 0.0f);
            EXPECT_EQ(bar.rect.height, static_cast<float>(c.height));
            // Both comparisons are strict, so a bar that ends exactly at the edge of the square
            // passes.
            EXPECT_FALSE(bar.rect.x < c.square.x + c.square.width
                && c.square.x < bar.rect.x + bar.rect.width)
                << "a bar over the lens";
            covered += bar.rect.width;
        }
        EXPECT_FLOAT_EQ(covered, static_cast<float>(c.width));
    }
}

TEST(WeaponZoom, DrawsNothingWhileTheActionCameraFollowsAShot)
{
    for (const float fieldOfView : {4.0f, 60.0f}) {
        SCOPED_TRACE(fieldOfView);
        Scope s;
        SceneObject& action = s.w.scene().createObject("ActionCamera");
        action.addBehaviour<ViewCamera>();
        auto& camera = action.addBehaviour<ActionCamera>();
        SceneObject& bullet = s.w.scene().createObject("Bullet");
        Bullet& flying = bullet.addBehaviour<Bullet>();
        s.view(fieldOfView);
        // Something is drawn before the camera follows the bullet, so the empty overlay afterwards
        // is due to the following.
        ASSERT_EQ(s.pictures().size(), 1u);
        camera.follow(flying);
        s.w.frames(1);
        EXPECT_TRUE(s.pictures().empty());
    }
}

TEST(WeaponZoom, WithoutPicturesDrawsNothingButStillHidesTheModel)
{
    Scope s(false);
    s.view(60.0f);
    EXPECT_TRUE(s.pictures().empty());
    EXPECT_TRUE(s.modelShown());
    s.view(4.0f);
    EXPECT_TRUE(s.pictures().empty());
    EXPECT_FALSE(s.modelShown());
}

TEST(WeaponZoom, ARendererOnItsOwnObjectNeverSwitchesTheOverlayOff)
{
    Scope s;
    // The holder now has a renderer just like the parts that get hidden, but it carries the
    // overlay itself and must stay active through the zoom.
    s.holder.addBehaviour<MeshRenderer>();
    s.zoom.saved = false;
    s.view(4.0f);
    EXPECT_TRUE(s.holder.activeSelf());
    EXPECT_FALSE(s.modelShown());
    ASSERT_EQ(s.pictures().size(), 1u);
    EXPECT_EQ(s.pictures()[0].image.name, "scope");

    s.view(60.0f);
    EXPECT_TRUE(s.modelShown()) << "the parts come back when the view widens";
    ASSERT_EQ(s.pictures().size(), 1u);
    EXPECT_EQ(s.pictures()[0].image.name, "crosshair");
}

TEST(WeaponZoom, WithoutACameraDoesNothing)
{
    TestWorld w;
    // A root object: the camera is looked for by name only from under a parent.
    w.scene().createObject("FPSCamera").addBehaviour<ViewCamera>().fieldOfView = 4.0f;
    SceneObject& holder = w.scene().createObject("Weapon");
    WeaponZoom& zoom = holder.addBehaviour<WeaponZoom>();
    zoom.CrosshairImg = ImageAsset {"crosshair"};
    SceneObject& part = w.scene().createObject("Body", &holder);
    part.addBehaviour<MeshRenderer>();
    w.frames(2);

    // The camera in the scene has a field of view of 4. Had it been picked up, the weapon would
    // count as zoomed and the part would be hidden.
    EXPECT_FALSE(zoom.FPSCamera);
    EXPECT_FALSE(zoom.IsZoom);
    EXPECT_TRUE(part.activeSelf());
}

} // namespace
