/*
 * Runs the camera effects through simulated frames and checks what share each vision filter has in
 * the picture. The tests share a fixture that makes one camera current, then switch filters, let
 * time pass and read back the switch, the amount or the combined effect. A switch changes at once
 * but its amount moves only as frames run, so each check depends on the waits before it. The last
 * two tests cover what takes the effect away: a hidden or absent camera, and a change of scene.
 */
#include "TestWorld.h"

#include "engine/render/CameraEffects.h"
#include "engine/render/ViewCamera.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Filter = CameraEffects::Filter;

// Members are initialised in the order they are declared, so the world must come first: both
// references point into it.
struct Kit {
    TestWorld w;
    ViewCamera& camera = w.scene().createObject("Camera").addBehaviour<ViewCamera>();
    CameraEffects& kit = w.engine->cameraEffects();

    Kit() { kit.setCurrentCamera(&camera); }
};

// Each filter, switched on and then off, as the frames see it.
TEST(CameraEffects, EachFilterBlendsInAndOutOverOneSecondOfFrames)
{
    using Switch = std::function<void(CameraEffects&)>;
    struct Case {
        const char* label;
        Filter filter;
        Switch on;
        Switch off;
    };
    const Case cases[] = {
        {"night", Filter::Night,
            [](CameraEffects& kit) { kit.nightVisionOn(NightLook::Name::Classic); },
            [](CameraEffects& kit) { kit.nightVisionOff(); }},
        {"thermal", Filter::Thermal, [](CameraEffects& kit) { kit.thermalVisionOn(); },
            [](CameraEffects& kit) { kit.thermalVisionOff(); }},
        {"infrared", Filter::Infrared, [](CameraEffects& kit) { kit.infraredOn(); },
            [](CameraEffects& kit) { kit.infraredOff(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Kit k;
        c.on(k.kit);
        EXPECT_TRUE(k.kit.isOn(c.filter));
        EXPECT_EQ(k.kit.amount(c.filter), 0.0f) << "nothing before the next frame";
        // Half of the one-second blend gives 0.5; the tolerance leaves room for a frame more or
        // less.
        k.w.seconds(0.5f);
        EXPECT_NEAR(k.kit.amount(c.filter), 0.5f, 0.02f);
        k.w.seconds(0.5f);
        EXPECT_NEAR(k.kit.amount(c.filter), 1.0f, 1e-4f);
        k.w.seconds(1.0f);
        EXPECT_NEAR(k.kit.amount(c.filter), 1.0f, 1e-4f) << "and stays";
        c.off(k.kit);
        EXPECT_FALSE(k.kit.isOn(c.filter));
        k.w.seconds(0.25f);
        EXPECT_NEAR(k.kit.amount(c.filter), 0.75f, 0.02f);
        // Switching on again at 0.75 needs only 0.25 s to reach 1. A blend that started over would
        // stand at 0.25 here.
        c.on(k.kit);
        k.w.seconds(0.25f);
        EXPECT_NEAR(k.kit.amount(c.filter), 1.0f, 1e-4f) << "back from where it was";
        c.off(k.kit);
        k.w.seconds(1.0f);
        EXPECT_TRUE(k.kit.effect().plain());
    }
}

TEST(CameraEffects, NightVisionShowsItsLatestLook)
{
    Kit k;
    k.kit.nightVisionOn(NightLook::Name::RedBurn);
    k.w.seconds(0.5f);
    k.kit.nightVisionOn(NightLook::Name::BlueSky);
    // The two waits add up to 0.75 s of blending across the change of look; a restarted blend
    // would show 0.25.
    k.w.seconds(0.25f);
    const PostEffect e = k.kit.effect();
    EXPECT_EQ(e.nightLook, NightLook::preset(NightLook::Name::BlueSky));
    EXPECT_NEAR(e.night, 0.75f, 0.02f) << "a new look does not start the blend again";
    EXPECT_EQ(e.thermal + e.infrared, 0.0f);
}

// The filters are drawn on the current camera only while it is shown.
TEST(CameraEffects, WithoutAShownCurrentCameraNothingIsDrawn)
{
    Kit k;
    k.kit.thermalVisionOn();
    k.w.seconds(1.0f);
    // Without this the checks below would pass even if the filter had never been drawn.
    ASSERT_FALSE(k.kit.effect().plain());
    k.camera.setEnabled(false);
    EXPECT_TRUE(k.kit.effect().plain());
    // Each cause is undone before the next is tried, so that a plain effect can come only from the
    // one under test.
    k.camera.setEnabled(true);
    k.camera.object().setActive(false);
    EXPECT_TRUE(k.kit.effect().plain());
    k.camera.object().setActive(true);
    k.kit.setCurrentCamera(nullptr);
    EXPECT_TRUE(k.kit.effect().plain());
}

// Nothing of a scene's look reaches the next: not the filters, not its camera.
TEST(CameraEffects, LeavingTheSceneResetsTheKit)
{
    Kit k;
    k.kit.nightVisionOn(NightLook::Name::Dark);
    k.kit.infraredOn();
    k.w.seconds(1.0f);
    // k.camera belongs to the scene being left, so from here on the test makes a new camera
    // instead of touching it.
    k.w.engine->createScene("Menu");
    EXPECT_EQ(k.kit.currentCamera(), nullptr);
    EXPECT_FALSE(k.kit.isOn(Filter::Night));
    EXPECT_FALSE(k.kit.isOn(Filter::Infrared));
    EXPECT_EQ(k.kit.amount(Filter::Night), 0.0f);
    EXPECT_EQ(k.kit.amount(Filter::Infrared), 0.0f);
    ViewCamera& menuCamera = k.w.scene().createObject("Camera").addBehaviour<ViewCamera>();
    // With no current camera the effect is plain anyway; a shown one is needed for the last check
    // to prove that the filters are gone.
    k.kit.setCurrentCamera(&menuCamera);
    k.w.frames(1);
    EXPECT_TRUE(k.kit.effect().plain());
}

} // namespace
