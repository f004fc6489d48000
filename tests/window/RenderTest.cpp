/*
 * Draws small scenes in a real window and judges the pixels. The fixture opens one window and
 * renderer for the whole suite; a test fills its own TestWorld through the helpers, and frame()
 * draws it, saves a PNG and loads that back as a Picture. Points to look at mostly come from the
 * camera's own worldToScreen, so the picture and the projection are checked against each other.
 * Colours are judged by loose predicates and tolerances rather than exact values.
 */
#include "TestWorld.h"

#include "engine/Window.h"
#include "engine/render/CameraEffects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PointLight.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ViewCamera.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Pixel positions written out in the tests, such as (320, 180) for the centre, depend on this
// size.
constexpr glm::ivec2 kScreen {640, 360};
constexpr Color kRed {0.9f, 0.05f, 0.05f, 1};
constexpr Color kGreen {0.1f, 0.9f, 0.1f, 1};

// A frame as written by Renderer::screenshot and read back from the PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Rows run from the top of the picture down, with three bytes a pixel: in a picture 640 wide,
    // (2, 1) starts at byte (640 + 2) * 3 = 1926. There is no range check, so the point has to lie
    // inside the picture.
    glm::vec3 at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return glm::vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
    }
    // Takes what worldToScreen returns: the fractions are cut off and the depth in z is ignored.
    glm::vec3 at(const glm::vec3& screenPoint) const
    {
        return at(static_cast<int>(screenPoint.x), static_cast<int>(screenPoint.y));
    }
};

std::string describe(const glm::vec3& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
    return text;
}

// The margin over red keeps greys out, whose channels are equal.
bool skyBlue(const glm::vec3& c)
{
    return c.b > c.r + 0.08f && c.b >= c.g;
}
bool green(const glm::vec3& c)
{
    return c.g > c.r + 0.1f && c.g > c.b + 0.1f;
}
bool red(const glm::vec3& c)
{
    return c.r > 0.5f && c.g < 0.3f && c.b < 0.3f;
}
float brightness(const glm::vec3& c)
{
    return (c.r + c.g + c.b) / 3.0f;
}
// The largest gap in a single channel, so a change of hue counts even where the brightness stays
// the same.
float difference(const glm::vec3& a, const glm::vec3& b)
{
    const glm::vec3 d = glm::abs(a - b);
    return std::max({d.r, d.g, d.b});
}

// How much brightness varies over the 9 x 9 pixels about a point (its standard deviation).
float spread(const Picture& p, const glm::vec3& at)
{
    float sum = 0, squares = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const float b
                = brightness(p.at(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy));
            sum += b;
            squares += b * b;
        }
    const float mean = sum / 81;
    // The mean of the squares less the square of the mean. On an even patch rounding can bring
    // that slightly below zero, and the square root would then be NaN, hence the max. The point
    // has to be at least 4 pixels from the picture's edges.
    return std::sqrt(std::max(squares / 81 - mean * mean, 0.0f));
}

// One window and renderer for all the tests: a context costs more to make than a frame.
class Render : public ::testing::Test {
protected:
    // The window comes first, as the renderer needs its graphics context. A failed assertion
    // leaves only this function; renderer_ then stays null and SetUp() fails the tests one by one.
    static void SetUpTestSuite()
    {
        log_.setEcho(false);
        std::string error;
        Window::Settings settings;
        settings.title = "render test";
        settings.width = kScreen.x;
        settings.height = kScreen.y;
        window_ = Window::open(settings, log_, error);
        ASSERT_TRUE(window_) << error;
        renderer_ = Renderer::create(log_, error);
        ASSERT_TRUE(renderer_) << error;
    }
    static void TearDownTestSuite()
    {
        // In the reverse order of making: the renderer lets go of its resources while the window's
        // context still exists.
        renderer_.reset();
        window_.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(renderer_);
        ASSERT_EQ(window_->size(), kScreen) << "the window manager resized the window";
    }

    // Draws the world and returns the picture by way of a PNG file. The screenshot is taken before
    // present(), since swapping buffers need not keep what was drawn.
    Picture frame(TestWorld& w)
    {
        renderer_->draw(*w.engine, kScreen);
        // The process id keeps test runs going on at the same time from overwriting each other's
        // file.
        const std::string path
            = ::testing::TempDir() + "longshot-render-test-" + std::to_string(::getpid()) + ".png";
        std::string error;
        EXPECT_TRUE(renderer_->screenshot(path, error)) << error;
        window_->present();
        Picture p;
        int channels = 0;
        // The last argument asks for three channels whatever the file holds, which is what
        // Picture::at() counts on; channels receives the file's own number.
        unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
        EXPECT_NE(data, nullptr) << "unreadable screenshot";
        if (data) {
            p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
            stbi_image_free(data);
        }
        std::remove(path.c_str());
        return p;
    }

    // The angles are in degrees, pitch then yaw, and fov is the vertical field of view. The camera
    // belongs to the world, so the reference is good for as long as the world is.
    static ViewCamera& camera(
        TestWorld& w, const glm::vec3& position, const glm::vec3& euler, float fov = 60)
    {
        SceneObject& o = w.scene().createObject("Camera");
        o.setPosition(position);
        o.setEulerAngles(euler);
        auto& cam = o.addBehaviour<ViewCamera>();
        cam.fieldOfView = fov;
        return cam;
    }

    // The kind serves both as the mesh's name and as the object's name.
    static MeshRenderer& mesh(TestWorld& w, const char* kind, const glm::vec3& position,
        const glm::vec3& scale, const Color& color)
    {
        SceneObject& o = w.scene().createObject(kind);
        o.setPosition(position);
        o.setLocalScale(scale);
        auto& m = o.addBehaviour<MeshRenderer>();
        m.mesh = kind;
        m.color = color;
        return m;
    }

    // Bright in any light: the red of these boxes is their own.
    static MeshRenderer& redBox(TestWorld& w, const glm::vec3& position, float size = 1)
    {
        MeshRenderer& m = mesh(w, "box", position, glm::vec3(size), kRed);
        m.emissive = {0.6f, 0, 0, 1};
        return m;
    }

    // A warm and a cold box of the same grey in front of the camera, which the filters are on.
    static ViewCamera& warmAndColdBoxes(TestWorld& w)
    {
        ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
        // Same size, colour and distance, mirrored about the view axis: heat is the one property
        // that sets the two apart, so a filter that ignores it should show them alike.
        mesh(w, "box", {-3, 0, 10}, glm::vec3(2), {0.4f, 0.4f, 0.4f, 1}).heat = 1;
        mesh(w, "box", {3, 0, 10}, glm::vec3(2), {0.4f, 0.4f, 0.4f, 1});
        w.engine->cameraEffects().setCurrentCamera(&cam);
        return cam;
    }

    static SceneLighting& lighting(TestWorld& w)
    {
        return w.scene().createObject("Light").addBehaviour<SceneLighting>();
    }

    // Shared by the tests of the suite. What a test needs from the engine therefore goes into its
    // own world, not in here.
    static inline Log log_;
    static inline std::unique_ptr<Window> window_;
    static inline std::unique_ptr<Renderer> renderer_;
};

TEST_F(Render, SkyIsAboveTheHorizonTheCameraSeesAndGroundBelow)
{
    // The sky a little and well above the horizon, as each camera saw it.
    std::vector<glm::vec3> low, high;
    // Pitch in degrees: positive looks down.
    for (float pitch : {0.0f, -12.0f, 15.0f}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        TestWorld w;
        const ViewCamera& cam = camera(w, {0, 2, 0}, {pitch, 0, 0});
        // Reaches 2000 m ahead. Seen from 2 m up, its far edge is only about a third of a pixel
        // under the true horizon, well within the 12 pixels left on either side below.
        mesh(w, "plane", {0, 0, 0}, {4000, 1, 4000}, {0.25f, 0.5f, 0.15f, 1});
        const Picture p = frame(w);
        ASSERT_EQ(p.width, kScreen.x);
        ASSERT_EQ(p.height, kScreen.y);

        EXPECT_TRUE(skyBlue(p.at(320, 0))) << describe(p.at(320, 0));
        // A point far off at the camera's own height projects onto the horizon, whatever the
        // pitch.
        const glm::vec3 horizon = cam.worldToScreen({0, 2, 2000}, kScreen);
        for (float x : {40.0f, 320.0f, 600.0f}) {
            const glm::vec3 above = p.at({x, horizon.y - 12, 0});
            const glm::vec3 below = p.at({x, horizon.y + 12, 0});
            EXPECT_TRUE(skyBlue(above) && !green(above)) << "above the horizon " << describe(above);
            EXPECT_TRUE(green(below)) << "below the horizon " << describe(below);
        }
        EXPECT_TRUE(green(p.at(320, 350))) << describe(p.at(320, 350));
        // Looks at the sky a given angle above level, whichever way the camera is pitched. The
        // extreme is 12 degrees up with the camera 15 down: 27 degrees off the view axis, inside
        // the 30 that half of the field of view allows.
        const auto elevated = [&](float degrees) {
            const float a = glm::radians(degrees);
            return p.at(
                cam.worldToScreen(glm::vec3(0, 2 + 100 * std::sin(a), 100 * std::cos(a)), kScreen));
        };
        low.push_back(elevated(3));
        high.push_back(elevated(12));
    }
    // The gradient follows the world's up, not the screen's.
    for (size_t i = 1; i < low.size(); ++i) {
        EXPECT_LT(difference(low[i], low[0]), 0.03f)
            << describe(low[i]) << " vs " << describe(low[0]);
        EXPECT_LT(difference(high[i], high[0]), 0.03f)
            << describe(high[i]) << " vs " << describe(high[0]);
    }
    EXPECT_LT(high[0].r, low[0].r - 0.05f) << "bluer higher up";
}

TEST_F(Render, BoxesLandWhereTheCameraProjectsThem)
{
    struct Case {
        glm::vec3 position;
        glm::vec3 euler;
        float fov;
        // Where the box goes: a screen point and a distance.
        glm::vec3 screenPoint;
    };
    const Case cases[] = {
        {{0, 2, 0}, {0, 0, 0}, 60, {160, 90, 20}},
        {{10, 5, -10}, {10, 30, 0}, 40, {520, 280, 60}},
        {{-3, 1.7f, 4}, {-5, -120, 0}, 60, {100, 300, 8}},
        {{0, 1.7f, 0}, {0, 0, 0}, 4, {480, 120, 700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fov " + std::to_string(c.fov) + " at " + describe(c.screenPoint));
        TestWorld w;
        const ViewCamera& cam = camera(w, c.position, c.euler, c.fov);
        // From screen to world here and back again below, so the renderer, worldToScreen and
        // screenToWorld all have to agree on the same spot.
        const glm::vec3 point = cam.screenToWorld(c.screenPoint, kScreen);
        // About 20 pixels across whatever the distance.
        redBox(w, point, c.screenPoint.z * std::tan(glm::radians(c.fov) / 2) * 2 * 20 / kScreen.y);
        const Picture p = frame(w);
        const glm::vec3 onScreen = cam.worldToScreen(point, kScreen);
        EXPECT_TRUE(red(p.at(onScreen))) << describe(p.at(onScreen));
        // Not mirrored, not upside down.
        const glm::vec3 opposite(kScreen.x - onScreen.x, kScreen.y - onScreen.y, 0);
        // The same point turned about the middle of the screen, where the box would be if both
        // axes were flipped.
        EXPECT_FALSE(red(p.at(opposite))) << describe(p.at(opposite));
        // The box reaches about 10 pixels to each side, so 30 to the right is clear of it: the red
        // has to be a small box, not a red screen.
        EXPECT_FALSE(red(p.at({onScreen.x + 30, onScreen.y, 0})));
    }
}

TEST_F(Render, FigureTemplateReadsAt700MetresThroughANarrowView)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(
        R"({"name": "t", "objects": [{"name": "Model", "template": "figure", "position": [0, 0, -50]}]})");
    SceneObject* model = w.scene().findPath("Model");
    ASSERT_NE(model, nullptr);
    // The copy goes 700 m ahead, while the original loaded at z -50 stays behind the camera and
    // out of the picture. The quaternion is the identity, as glm takes w first.
    SceneObject& man = w.scene().instantiate(*model, {0, 0, 700}, glm::quat(1, 0, 0, 0));
    const ViewCamera& cam = camera(w, {0, 1.2f, 0}, {0, 0, 0}, 4);
    const Picture p = frame(w);

    for (const char* part : {"Hips/Torso", "Hips/Torso/Head", "Hips/UpperLeg_L/LowerLeg_L"}) {
        SceneObject* joint = man.findPath(part);
        ASSERT_NE(joint, nullptr) << part;
        ASSERT_GT(joint->childCount(), 0u) << part;
        // Aims at the joint's first child rather than at the joint itself, which is why the child
        // count is asserted beforehand.
        const glm::vec3 onScreen = cam.worldToScreen(joint->child(0).position(), kScreen);
        // At this range a field of view of 4 degrees takes in about 49 m of height, or 0.14 m a
        // pixel. Forty pixels are then more than 5 m, well clear of the figure.
        const glm::vec3 beside = p.at({onScreen.x + 40, onScreen.y, 0});
        EXPECT_TRUE(skyBlue(beside)) << part << " beside " << describe(beside);
        EXPECT_GT(difference(p.at(onScreen), beside), 0.2f)
            << part << " " << describe(p.at(onScreen));
    }
}

TEST_F(Render, LaterCameraThatClearsDepthOnlyDrawsOverTheEarlierOne)
{
    struct Case {
        const char* label;
        int depth;
        bool enabled;
        bool active;
        bool overlayShows;
    };
    // The depth decides which camera draws later. The world's camera keeps its default, and the
    // first two cases put the overlay on either side of it.
    const Case cases[] = {
        {"after the world", 1, true, true, true},
        {"before the world", -1, true, true, false},
        {"disabled", 1, false, true, false},
        {"on an inactive object", 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestWorld w;
        camera(w, {0, 0, 0}, {0, 0, 0}).layerMask = 1 << 0;
        ViewCamera& overlay = camera(w, {0, 0, 0}, {0, 0, 0});
        overlay.layerMask = 1 << 1;
        overlay.clearDepthOnly = true;
        overlay.depth = c.depth;
        overlay.setEnabled(c.enabled);
        overlay.object().setActive(c.active);
        // Nearer than the green box and in the same line. Green can win at the centre only if the
        // second camera draws later and the depth left by the first has been cleared.
        redBox(w, {0, 0, 10}, 3);
        // Behind the red box in the world, but on the overlay's layer.
        MeshRenderer& gun = mesh(w, "box", {0, 0, 30}, glm::vec3(3), kGreen);
        gun.emissive = {0, 0.5f, 0, 1};
        gun.layer = 1;
        const Picture p = frame(w);
        const glm::vec3 centre = p.at(320, 180);
        if (c.overlayShows)
            EXPECT_TRUE(green(centre)) << describe(centre);
        else
            EXPECT_TRUE(red(centre)) << describe(centre);
        // The second camera clears depth and not colour, so the first one's sky has to survive
        // where no box is drawn.
        EXPECT_TRUE(skyBlue(p.at(320, 2))) << "the sky stays " << describe(p.at(320, 2));
    }
}

TEST_F(Render, FacesTowardTheSunAreLitWhateverTheMirroring)
{
    struct Case {
        const char* label;
        glm::vec3 scale;
    };
    // A negative scale on one axis reverses the winding of the triangles, and on two axes it turns
    // it back. Both are here because a renderer that tells front from back by winding has to get
    // the two right.
    const Case cases[]
        = {{"plain", {3, 3, 3}}, {"mirrored", {-3, 3, 3}}, {"mirrored twice", {-3, -3, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Sunlight from behind the camera lights the face it sees; from behind the box it does not.
        float seen[2] = {};
        for (int behind = 0; behind < 2; ++behind) {
            TestWorld w;
            camera(w, {0, 0, 0}, {0, 0, 0});
            SceneLighting& light = lighting(w);
            // This is the way the light travels: +1 runs along the camera's view onto the near
            // face, -1 comes toward the camera and strikes the far one.
            light.sunDirection = {0, 0, behind ? -1.0f : 1.0f};
            light.ambientColor = {0.1f, 0.1f, 0.1f, 1};
            mesh(w, "box", {0, 0, 10}, c.scale, Color::white());
            seen[behind] = brightness(frame(w).at(320, 180));
        }
        EXPECT_GT(seen[0], 0.7f);
        EXPECT_LT(seen[1], 0.3f);
    }
}

TEST_F(Render, FogThickensWithDistanceUpToItsMostButLeavesTheSky)
{
    struct Case {
        float distance;
        // How far toward the fog colour the box has gone.
        float fog;
    };
    // The fog grows evenly from 10 to 110 m: at 35 m it is (35 - 10) / 100 = 0.25. At 8 m it has
    // not begun, and at 400 m fogMax holds it at 0.5.
    const Case cases[] = {{8, 0}, {35, 0.25f}, {60, 0.5f}, {400, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.distance) + " m");
        TestWorld w;
        const ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
        SceneLighting& light = lighting(w);
        light.fogColor = {0, 0, 1, 1};
        light.fogStart = 10;
        light.fogEnd = 110;
        light.fogMax = 0.5f;
        // Black with a red glow of its own: lighting cannot change it, only fog.
        MeshRenderer& box = redBox(w, {0, 0, c.distance}, c.distance * 0.1f);
        box.color = Color::black();
        box.emissive = {1, 0, 0, 1};
        const Picture p = frame(w);
        const glm::vec3 seen = p.at(cam.worldToScreen({0, 0, c.distance}, kScreen));
        // What is seen is the near face, 5 % closer than the centre: 57 m instead of 60, which
        // makes 0.47 instead of 0.5. The tolerance has to take that in.
        EXPECT_NEAR(seen.b, c.fog, 0.03f) << describe(seen);
        EXPECT_NEAR(seen.r, 1 - c.fog, 0.03f) << describe(seen);
        // The fog colour has no red in it, so a sky that was fogged as well would lose some of its
        // own.
        EXPECT_TRUE(skyBlue(p.at(320, 0)) && p.at(320, 0).r > 0.2f) << describe(p.at(320, 0));
    }
}

TEST_F(Render, PointLightsBrightenWhatIsNearThem)
{
    TestWorld w;
    camera(w, {0, 0, 0}, {0, 0, 0});
    SceneLighting& night = lighting(w);
    // With the sun black and the ambient light faint, brightness on the spheres has to come from
    // the lamp.
    night.sunColor = Color::black();
    night.ambientColor = {0.05f, 0.05f, 0.05f, 1};
    const glm::vec3 lamp(-3, 0, 8);
    mesh(w, "sphere", lamp + glm::vec3(0, 0, 2), glm::vec3(2), Color::white());
    // Its nearest point to the camera, (3, 0, 9), is about 6.1 m from the lamp, just beyond the
    // range of 6. The other sphere is measured 1 m from the lamp.
    mesh(w, "sphere", {3, 0, 10}, glm::vec3(2), Color::white());
    SceneObject& bulb = w.scene().createObject("Bulb");
    bulb.setPosition(lamp);
    bulb.addBehaviour<PointLight>().range = 6;
    const Picture p = frame(w);
    const ViewCamera& cam = *w.scene().findBehaviour<ViewCamera>();
    const float lit = brightness(p.at(cam.worldToScreen(lamp + glm::vec3(0, 0, 1), kScreen)));
    const float dark = brightness(p.at(cam.worldToScreen({3, 0, 9}, kScreen)));
    EXPECT_GT(lit, 0.3f);
    EXPECT_LT(dark, 0.1f);
}

// A light outside the view still lights what it reaches inside it, from behind the camera or
// beyond the edge of the picture.
TEST_F(Render, PointLightsOutOfViewLightWhatTheyReachInView)
{
    const struct Case {
        const char* where;
        glm::vec3 lamp;
    } cases[] = {{"behind the camera", {0, 0, -2}}, {"beyond the left edge", {-12, 0, 8}}};
    // On the sphere's front, turned towards both lamps.
    const glm::vec3 shaded(-0.7f, 0, 9.3f);
    // The shaded point is 0.7 m left of the sphere's centre and 0.7 m nearer the camera, which
    // puts it on the surface of radius 1. Both lamps are a little over 11 m from it, within the
    // range of 20.
    for (const Case& c : cases) {
        TestWorld w;
        const ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
        SceneLighting& night = lighting(w);
        night.sunColor = Color::black();
        night.ambientColor = {0.05f, 0.05f, 0.05f, 1};
        mesh(w, "sphere", {0, 0, 10}, glm::vec3(2), Color::white());
        const glm::vec3 onScreen = cam.worldToScreen(c.lamp, kScreen);
        // A negative z means behind the camera and a negative x means left of the picture. A lamp
        // moved into view would make the test pass for the wrong reason.
        ASSERT_TRUE(onScreen.z < 0 || onScreen.x < 0) << c.where << ": the lamp is in view";
        // Measured in the same world before the bulb is added, so the gain afterwards is the
        // bulb's alone.
        const float unlit = brightness(frame(w).at(cam.worldToScreen(shaded, kScreen)));
        SceneObject& bulb = w.scene().createObject("Bulb");
        bulb.setPosition(c.lamp);
        bulb.addBehaviour<PointLight>().range = 20;
        const float lit = brightness(frame(w).at(cam.worldToScreen(shaded, kScreen)));
        EXPECT_GT(lit, unlit + 0.08f) << c.where;
    }
}

TEST_F(Render, LinesAreDrawnBetweenTheirProjectedEnds)
{
    struct Case {
        glm::vec3 from;
        glm::vec3 to;
        glm::vec3 onTheLine;
    };
    const Case cases[] = {
        {{-5, 1, 20}, {5, 1, 20}, {2.5f, 1, 20}},
        // From beside the camera, in the plane of its eye, as a shot fired past it: the end
        // there has no place on screen.
        {{1, -0.5f, 0}, {1, -0.5f, 40}, {1, -0.5f, 15}},
        {{2, -0.5f, -10}, {2, -0.5f, 40}, {2, -0.5f, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.onTheLine));
        TestWorld w;
        const ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
        w.scene().lines().add(c.from, c.to, 3, {1, 1, 0, 1}, 1, w.engine->time().time());
        const Picture p = frame(w);
        // Looks at a point between the ends, as an end beside or behind the eye does not project
        // to a usable place. The visible part has to be drawn all the same.
        const glm::vec3 onScreen = cam.worldToScreen(c.onTheLine, kScreen);
        const glm::vec3 yellow = p.at(onScreen);
        EXPECT_TRUE(yellow.r > 0.8f && yellow.g > 0.8f && yellow.b < 0.3f) << describe(yellow);
        EXPECT_TRUE(skyBlue(p.at({onScreen.x, onScreen.y - 8, 0}))) << "a thin line";
    }
}

// The world is left undrawn under opaque bars at the sides of the overlay, and only there: what
// the open middle shows reaches the bars' edges.
TEST_F(Render, OpaqueSideBarsCoverTheWorldAndTheMiddleIsWhole)
{
    TestWorld w;
    // The bars are placed in overlay pixels, so the engine's screen has to be the size of the
    // picture for them to match the points read from it.
    w.engine->setScreenSize(kScreen);
    const ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
    const float bar = 100;
    const glm::vec3 nearLeft {bar + 6, 180, 20}, nearRight {kScreen.x - bar - 6, 180, 20};
    const glm::vec3 underBar {bar / 2, 180, 20};
    // At 20 m a metre is about 15.6 pixels, so a box of 0.4 m is some 6 across. Those beside the
    // bars, centred 6 pixels from the edge, are then wholly in the open middle.
    for (const glm::vec3& at : {nearLeft, nearRight, underBar})
        redBox(w, cam.screenToWorld(at, kScreen), 0.4f);
    w.engine->overlay().picture({0, 0, bar, kScreen.y}, {"white"}, Color::black());
    w.engine->overlay().picture({kScreen.x - bar, 0, bar, kScreen.y}, {"white"}, Color::black());
    const Picture p = frame(w);
    EXPECT_TRUE(red(p.at(nearLeft))) << describe(p.at(nearLeft));
    EXPECT_TRUE(red(p.at(nearRight))) << describe(p.at(nearRight));
    // There is a glowing red box behind this point, so near black means that the bar lets nothing
    // through.
    EXPECT_LT(brightness(p.at(underBar)), 0.02f) << describe(p.at(underBar));
    EXPECT_TRUE(skyBlue(p.at(320, 20))) << describe(p.at(320, 20));
}

// The mean colour over the 9 x 9 pixels about a point: the grain averaged away.
glm::vec3 meanAbout(const Picture& p, const glm::vec3& at)
{
    glm::vec3 sum(0.0f);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            sum += p.at(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
    return sum / 81.0f;
}

// Each case gets a fresh world, works the effects and then hands the two boxes' colours and the
// grain to its own check. The cases without a visible filter share one check: the boxes look the
// same and are free of grain.
TEST_F(Render, VisionFiltersChangeThePictureAsFarAsTheyHaveBlendedIn)
{
    // The warm and the cold box, and how much the cold one's pixels vary.
    struct Seen {
        glm::vec3 hot;
        glm::vec3 cold;
        float grain;
    };
    using Check = std::function<void(const Seen&)>;
    using Switch = std::function<void(CameraEffects&)>;
    const auto same = [](const Seen& s) {
        EXPECT_LT(difference(s.hot, s.cold), 0.02f) << describe(s.hot) << " " << describe(s.cold);
        EXPECT_LT(s.grain, 0.005f);
    };
    // The returned function copies both parameters, as they are gone by the time a case runs it.
    // The cases take one second as a full blend and half a second as half.
    const auto blended = [](float seconds, Switch on) {
        return [=](CameraEffects& kit) {
            on(kit);
            kit.advance(seconds);
        };
    };
    struct Case {
        const char* label;
        Switch effects;
        Check check;
    };
    const Case cases[] = {
        {"none", [](CameraEffects&) {}, same},
        {"thermal just switched on", [](CameraEffects& kit) { kit.thermalVisionOn(); }, same},
        {"thermal on another camera",
            [](CameraEffects& kit) {
                kit.thermalVisionOn();
                kit.advance(1);
                // The filter is fully blended in by now, but the camera that draws is no longer
                // the one it belongs to, so the picture has to stay plain.
                kit.setCurrentCamera(nullptr);
            },
            same},
        {"thermal", blended(1, [](CameraEffects& kit) { kit.thermalVisionOn(); }),
            [](const Seen& s) {
                EXPECT_GT(s.hot.r, 0.9f) << "hot is white: " << describe(s.hot);
                EXPECT_GT(s.hot.g, 0.9f) << describe(s.hot);
                EXPECT_GT(s.hot.b, 0.9f) << describe(s.hot);
                EXPECT_LT(brightness(s.cold), 0.25f) << "cold is dark: " << describe(s.cold);
                EXPECT_GE(s.cold.b, s.cold.r) << "cold is blue-black";
            }},
        {"thermal half way", blended(0.5f, [](CameraEffects& kit) { kit.thermalVisionOn(); }),
            [](const Seen& s) {
                EXPECT_GT(brightness(s.hot), brightness(s.cold) + 0.15f);
                EXPECT_GT(brightness(s.cold), 0.2f) << "the plain picture shows through";
            }},
        {"infrared", blended(1, [](CameraEffects& kit) { kit.infraredOn(); }),
            [](const Seen& s) {
                EXPECT_GT(brightness(s.hot), brightness(s.cold) + 0.2f);
                // Compares the colour with a grey of its own brightness, so only a tint can make
                // the difference, however dark or light the box is.
                EXPECT_LT(difference(s.cold, glm::vec3(brightness(s.cold))), 0.06f)
                    << "grey: " << describe(s.cold);
            }},
        {"night",
            blended(1, [](CameraEffects& kit) { kit.nightVisionOn(NightLook::Name::Classic); }),
            [](const Seen& s) {
                EXPECT_TRUE(green(s.cold)) << describe(s.cold);
                EXPECT_LT(difference(s.hot, s.cold), 0.1f) << "night vision sees no heat";
                EXPECT_GT(s.grain, 0.01f);
            }},
        {"night switched off again",
            [](CameraEffects& kit) {
                kit.nightVisionOn(NightLook::Name::Classic);
                kit.advance(1);
                kit.nightVisionOff();
                // Switching off blends out over time too, so the clock has to move on before the
                // picture is plain again.
                kit.advance(1);
            },
            same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestWorld w;
        const ViewCamera& cam = warmAndColdBoxes(w);
        c.effects(w.engine->cameraEffects());
        const Picture p = frame(w);
        // The boxes are 2 m deep and centred at 10 m, so their near faces, which are what the
        // camera sees, are at 9 m.
        const glm::vec3 cold = cam.worldToScreen({3, 0, 9}, kScreen);
        const glm::vec3 hot = cam.worldToScreen({-3, 0, 9}, kScreen);
        c.check({meanAbout(p, hot), meanAbout(p, cold), spread(p, cold)});
    }
}

// Glass tints what lies behind it and hides nothing, the sky included, and leaves its heat as it
// is: a warm body behind a pane is as white in thermal vision as one in the open. A colour
// without alpha below 1 is solid.
TEST_F(Render, GlassTintsWhatIsBehindItAndThermalVisionSeesThroughIt)
{
    const Color blueGlass {0.1f, 0.2f, 0.9f, 0.3f};
    struct Seen {
        glm::vec3 box;
        glm::vec3 sky;
        glm::vec3 hot;
    };
    // Builds the same scene anew for each call, so two results differ only by the pane and the
    // thermal filter. The pane, 12 x 8 m at a distance of 5 m, is larger than the view there,
    // about 10.3 x 5.8 m, and so lies over the boxes and the sky alike.
    const auto look = [&](const Color* pane, bool thermal) {
        TestWorld w;
        ViewCamera& cam = camera(w, {0, 0, 0}, {0, 0, 0});
        redBox(w, {0, 0, 10}, 2);
        mesh(w, "box", {-3, 0, 10}, glm::vec3(2), {0.4f, 0.4f, 0.4f, 1}).heat = 1;
        if (pane)
            mesh(w, "box", {0, 0, 5}, {12, 8, 0.05f}, *pane);
        w.engine->cameraEffects().setCurrentCamera(&cam);
        if (thermal) {
            w.engine->cameraEffects().thermalVisionOn();
            w.engine->cameraEffects().advance(1);
        }
        const Picture p = frame(w);
        // The sky is read about 120 pixels above the centre, clear of both boxes, through a point
        // just behind the pane.
        return Seen {meanAbout(p, cam.worldToScreen({0, 0, 9}, kScreen)),
            meanAbout(p, cam.worldToScreen({0, 2, 5.1f}, kScreen)),
            meanAbout(p, cam.worldToScreen({-3, 0, 9}, kScreen))};
    };
    const Seen open = look(nullptr, false);
    const Seen glazed = look(&blueGlass, false);
    EXPECT_TRUE(red(open.box)) << describe(open.box);
    EXPECT_GT(glazed.box.r, 0.5f * open.box.r) << "the box shows through: " << describe(glazed.box);
    EXPECT_GT(glazed.box.b, open.box.b + 0.1f) << "tinted blue: " << describe(glazed.box);
    EXPECT_TRUE(skyBlue(glazed.sky)) << describe(glazed.sky);
    EXPECT_GT(difference(glazed.sky, open.sky), 0.015f) << "the sky is tinted too";

    const Color solid {0.1f, 0.2f, 0.9f, 1.0f};
    EXPECT_FALSE(red(look(&solid, false).box)) << "an opaque pane hides the box";

    const Seen hotOpen = look(nullptr, true);
    const Seen hotGlazed = look(&blueGlass, true);
    EXPECT_GT(brightness(hotGlazed.hot), 0.9f) << describe(hotGlazed.hot);
    // Held against the view without a pane, so that glass which cooled the body even slightly
    // would show.
    EXPECT_LT(difference(hotGlazed.hot, hotOpen.hot), 0.05f);
}

// Each night look tells itself from every other by the colour of a grey box or by how dark the
// edge of the view goes.
TEST_F(Render, TheNightLooksDifferFromEachOther)
{
    using Name = NightLook::Name;
    const Name names[] = {Name::Classic, Name::RedBurn, Name::PurpleShadow, Name::Pinky,
        Name::LowLight, Name::FX, Name::Full, Name::Dark, Name::BlueSky};
    struct Seen {
        glm::vec3 box;
        glm::vec3 edge;
    };
    std::vector<Seen> seen;
    for (Name name : names) {
        TestWorld w;
        const ViewCamera& cam = warmAndColdBoxes(w);
        // A grey wall behind the boxes that fills the view, so the corner starts out as the same
        // plain grey for all looks and a darker edge is the look's own doing.
        mesh(w, "box", {0, 0, 12}, {40, 30, 1}, {0.4f, 0.4f, 0.4f, 1});
        w.engine->cameraEffects().nightVisionOn(name);
        w.engine->cameraEffects().advance(1);
        const Picture p = frame(w);
        // The corner is read at (12, 12) and not at (0, 0), because the mean takes in 4 pixels on
        // every side.
        seen.push_back(
            {meanAbout(p, cam.worldToScreen({3, 0, 9}, kScreen)), meanAbout(p, {12, 12, 0})});
    }
    // Compares each pair once, 36 for the nine looks. The larger of the two differences counts, so
    // two looks may share a box colour if their edges differ.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const float apart = std::max(
                difference(seen[i].box, seen[j].box), difference(seen[i].edge, seen[j].edge));
            EXPECT_GT(apart, 0.08f) << "looks " << i << " and " << j << ": "
                                    << describe(seen[i].box) << " " << describe(seen[j].box);
        }
}

TEST_F(Render, DrawCallsStayTheSameAsObjectsMultiply)
{
    std::vector<int> draws;
    for (int count : {4, 300}) {
        TestWorld w;
        camera(w, {0, 5, -20}, {10, 0, 0});
        // Odd and even numbers alternate between two meshes, so 4 objects already bring in both
        // kinds and 300 add nothing but more of the same.
        for (int i = 0; i < count; ++i) {
            const glm::vec3 at((i % 20) * 2.0f - 20, 0, (i / 20) * 2.0f);
            mesh(w, i % 2 ? "box" : "sphere", at, glm::vec3(1), {0.5f, 0.5f, 0.8f, 1});
        }
        frame(w);
        draws.push_back(renderer_->stats().draws);
    }
    // Without this lower bound, two frames that drew next to nothing would also count as equal.
    EXPECT_GT(draws[0], 2);
    EXPECT_EQ(draws[0], draws[1]);
}

// Windows are laid out in metres: a front twice as wide has twice as many, and a plain box of
// the same colour has none. The camera looks level at the middle of a window row.
TEST_F(Render, FacadesHaveAWindowEveryFewMetresOfTheirWidth)
{
    // The expected counts come to one window every 3.2 m: 9.6 / 3.2 = 3 and 19.2 / 3.2 = 6.
    const struct {
        const char* kind;
        float width;
        int windows;
    } cases[] = {{"facade", 9.6f, 3}, {"facade", 19.2f, 6}, {"box", 19.2f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.width) + " m wide");
        TestWorld w;
        lighting(w);
        const ViewCamera& cam = camera(w, {0, 10, -25}, {0, 0, 0});
        mesh(w, c.kind, {0, 10, 5}, {c.width, 20, 10}, {0.8f, 0.8f, 0.8f, 1});
        const Picture p = frame(w);
        // The front is at z 0, half the depth of 10 before the centre at 5. Two pixels are left
        // off at each end so that the background and the blended edge are not read as glass.
        const int left = static_cast<int>(cam.worldToScreen({-c.width / 2, 10, 0}, kScreen).x) + 2;
        const int right = static_cast<int>(cam.worldToScreen({c.width / 2, 10, 0}, kScreen).x) - 2;
        const int row = static_cast<int>(cam.worldToScreen({0, 10, 0}, kScreen).y);
        // The brightest pixel of the row stands for the wall, so glass is told by its contrast and
        // not by a fixed level that would depend on the lighting.
        float brightest = 0;
        for (int x = left; x <= right; ++x)
            brightest = std::max(brightest, brightness(p.at(x, row)));
        int runs = 0;
        bool inGlass = false;
        for (int x = left; x <= right; ++x) {
            const bool glass = brightness(p.at(x, row)) < 0.6f * brightest;
            // Counts where a dark stretch begins, not its pixels: wall, glass, glass, wall, glass
            // makes 2.
            runs += glass && !inGlass ? 1 : 0;
            inGlass = glass;
        }
        EXPECT_EQ(runs, c.windows);
    }
}

TEST_F(Render, WithoutACameraTheScreenIsDarkGrey)
{
    TestWorld w;
    redBox(w, {0, 0, 5}, 3);
    const Picture p = frame(w);
    // The centre is where the red box would show if it were drawn; the other two are opposite
    // corners. Comparing each colour with its own red channel makes sure the grey has no tint.
    for (const glm::vec3 c : {p.at(0, 0), p.at(320, 180), p.at(639, 359)})
        EXPECT_TRUE(brightness(c) < 0.2f && difference(c, glm::vec3(c.r)) < 0.01f) << describe(c);
}

TEST_F(Render, ScreenshotToAnUnwritablePlaceFailsWithAReason)
{
    TestWorld w;
    camera(w, {0, 0, 0}, {0, 0, 0});
    // Gives the renderer a finished picture to save, so that the failure below comes from the
    // path.
    frame(w);
    std::string error;
    EXPECT_FALSE(renderer_->screenshot("/nonexistent-folder/shot.png", error));
    // The message has to name the path, so that whoever reads it can tell which file could not be
    // written.
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

} // namespace
