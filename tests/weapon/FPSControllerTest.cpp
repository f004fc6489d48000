#include "TestWorld.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "weapon/FPSController.h"
#include "weapon/WalkingMotor.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The player as a mission scene sets it up: the view controller and its walking motor on the
// player object, the pivot FPSmain under it, and under the pivot the view camera and the
// camera that draws the rifle.
struct Player {
    TestWorld w;
    SceneObject& object;
    SceneObject& pivot;
    ViewCamera& camera;
    ViewCamera& gunView;
    WalkingMotor& motor;
    FPSController& view;

    // onGround: on a wide floor, with a mover for the motor to walk.
    explicit Player(std::optional<int> stability = std::nullopt, bool onGround = false)
        : object(w.scene().createObject("Player"))
        , pivot(w.scene().createObject("FPSmain", &object))
        , camera(w.scene().createObject("FPSCamera", &pivot).addBehaviour<ViewCamera>())
        , gunView(w.scene().createObject("GunCamera", &pivot).addBehaviour<ViewCamera>())
        , motor(object.addBehaviour<WalkingMotor>())
        , view(object.addBehaviour<FPSController>())
    {
        if (stability)
            w.store.setInt("stability", *stability);
        camera.object().setLocalPosition({0, 1.6f, 0});
        if (onGround)
            standOnGround();
        view.FPSmain = &pivot;
        view.GunView = &gunView;
        // Starts it, with no input yet.
        w.frames(1);
    }

    void standOnGround()
    {
        SceneObject& ground = w.scene().createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addBehaviour<BoxCollider>().size = {400, 1, 400};
        object.setPosition({0, 0.01f, 0});
        object.addBehaviour<CharacterMover>();
    }

    // Runs frames with the same look input in each.
    void look(const glm::vec2& input, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            view.mouseDirection = input;
            w.frames(1);
        }
        view.mouseDirection = {0, 0};
    }

    // Degrees the pivot's forward axis is above the horizon.
    float pitchOfView() const { return glm::degrees(std::asin(pivot.forward().y)); }
};

TEST(FPSController, StartsWithTheFirstCameraBelowItAndTheMotorBesideIt)
{
    Player p;
    EXPECT_EQ(p.view.FPSCamera.get(), &p.camera);
    EXPECT_EQ(p.view.motor.get(), &p.motor);
    EXPECT_TRUE(
        glm::all(glm::epsilonEqual(p.view.localCameraPositionTemp, glm::vec3(0, 1.6f, 0), 1e-6f)));

    TestWorld w;
    SceneObject& player = w.scene().createObject("Player");
    PhysicsBody& body = player.addBehaviour<PhysicsBody>();
    player.addBehaviour<FPSController>();
    w.frames(1);
    EXPECT_TRUE(body.freezeRotation) << "only the look turns the player";
}

TEST(FPSController, StabilityLevelDividesTheSwayStrength)
{
    struct Case {
        std::optional<int> stability;
        float strength;
    };
    // A level below 1 never comes from the store; it counts as the lowest.
    const Case cases[]
        = {{std::nullopt, 0.1f}, {1, 0.1f}, {2, 0.05f}, {3, 0.1f / 3}, {4, 0.025f}, {0, 0.1f}};
    // The same seed draws the same numbers, and the sway is linear in its strength, so the
    // aim's drift is the strength's share of the drift at level 1.
    Player level1(1);
    level1.view.Noise = true;
    level1.w.frames(120);
    const float drift1 = level1.view.rotationXtemp;
    ASSERT_GT(std::abs(drift1), 1e-3f) << "the sway moves the aim";
    for (const Case& c : cases) {
        SCOPED_TRACE(
            "stability " + (c.stability ? std::to_string(*c.stability) : std::string("unset")));
        Player p(c.stability);
        p.view.Noise = true;
        p.w.frames(120);
        EXPECT_FLOAT_EQ(p.view.noiseX, c.strength);
        EXPECT_FLOAT_EQ(p.view.noiseY, c.strength);
        EXPECT_NEAR(p.view.rotationXtemp, drift1 * c.strength / 0.1f, 1e-5f);
    }
}

TEST(FPSController, WithoutTheSwayFlagTheAimMovesOnlyWithInput)
{
    Player p;
    p.w.frames(120);
    EXPECT_EQ(p.view.noisedeltaX, 0.0f);
    EXPECT_EQ(p.view.noisedeltaY, 0.0f);
    EXPECT_EQ(p.view.rotationXtemp, 0.0f);
    EXPECT_EQ(p.view.rotationYtemp, 0.0f);
    // Switched on and off again, the sway is gone at once.
    p.view.Noise = true;
    p.w.frames(30);
    EXPECT_NE(p.view.noisedeltaX, 0.0f);
    p.view.Noise = false;
    p.w.frames(1);
    EXPECT_EQ(p.view.noisedeltaX, 0.0f);
    EXPECT_EQ(p.view.noisedeltaY, 0.0f);
}

TEST(FPSController, AHeldBreathCalmsTheSwayAndReleasingBringsItBack)
{
    Player p;
    // Holding: a tenth of the rest goes each frame, so 0.9^29 < 0.05 < 0.9^28.
    p.view.Holdbreath(0);
    p.w.frames(28);
    EXPECT_GT(p.view.breathHolderVal, 0.05f);
    p.w.frames(1);
    EXPECT_LT(p.view.breathHolderVal, 0.05f);
    // Released, it comes back at the same rate.
    p.view.Holdbreath(1);
    p.w.frames(29);
    EXPECT_GT(p.view.breathHolderVal, 0.95f);

    // With the sway running, a held breath keeps the aim still; breathing, it drifts.
    struct Case {
        const char* what;
        float breath;
    };
    for (const Case& c : {Case {"breathing", 1.0f}, Case {"holding the breath", 0.0f}}) {
        SCOPED_TRACE(c.what);
        Player swaying;
        swaying.view.Noise = true;
        swaying.w.frames(120);
        swaying.view.Holdbreath(c.breath);
        swaying.w.frames(120);
        const glm::vec2 before(swaying.view.rotationXtemp, swaying.view.rotationYtemp);
        swaying.w.frames(120);
        const float drift = glm::length(
            glm::vec2(swaying.view.rotationXtemp, swaying.view.rotationYtemp) - before);
        if (c.breath > 0)
            EXPECT_GT(drift, 0.05f);
        else
            EXPECT_LT(drift, 1e-4f);
    }
}

TEST(FPSController, TheKickLiftsTheViewAndSettles)
{
    Player p;
    p.view.Stun(10);
    p.w.frames(1);
    // It keeps 95 % a frame, and the view looks up by what is left.
    EXPECT_FLOAT_EQ(p.view.stunY, 9.5f);
    EXPECT_NEAR(p.pitchOfView(), 9.5f, 1e-3f);
    p.w.frames(43);
    EXPECT_GT(p.view.stunY, 1.0f) << "44 frames";
    p.w.frames(1);
    EXPECT_LT(p.view.stunY, 1.0f) << "45 frames";
    EXPECT_NEAR(p.pitchOfView(), p.view.stunY, 1e-3f);
    EXPECT_EQ(p.view.rotationYtemp, 0.0f) << "the kick never moves the aim itself";
}

TEST(FPSController, TheViewFollowsItsTargetByTheTimeScale)
{
    struct Case {
        float timeScale;
        float yawAfterOneFrame;
    };
    // A frame's input of (1, -1) sets the target 15 degrees right and down; a frame covers a
    // third of the way at full speed.
    const Case cases[] = {{1.0f, 5.0f}, {0.5f, 2.5f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        Player p;
        p.w.engine->time().setTimeScale(c.timeScale);
        p.look({1, -1}, 1);
        EXPECT_FLOAT_EQ(p.view.rotationXtemp, 15.0f);
        EXPECT_FLOAT_EQ(p.view.rotationYtemp, -15.0f);
        EXPECT_NEAR(p.view.rotationX, c.yawAfterOneFrame, 1e-4f);
        EXPECT_NEAR(p.view.rotationY, -c.yawAfterOneFrame, 1e-4f);
        // Positive yaw turns right, negative pitch looks down.
        EXPECT_NEAR(
            p.pivot.localEulerAngles().y, std::fmod(c.yawAfterOneFrame + 360.0f, 360.0f), 1e-3f);
        EXPECT_NEAR(p.pitchOfView(), -c.yawAfterOneFrame, 1e-3f);
    }

    // The rifle's zoomed sensitivity scales the input.
    Player zoomed;
    zoomed.view.sensitivityXMult = zoomed.view.sensitivityYMult = 0.5f;
    zoomed.look({1, 1}, 1);
    EXPECT_FLOAT_EQ(zoomed.view.rotationXtemp, 7.5f);
    EXPECT_FLOAT_EQ(zoomed.view.rotationYtemp, 7.5f);
    zoomed.w.frames(200);
    EXPECT_NEAR(zoomed.view.rotationX, 7.5f, 1e-3f) << "it arrives";
}

TEST(FPSController, PitchStopsAtItsLimitsAndComesBackAtOnce)
{
    struct Case {
        float input;
        float limit;
    };
    for (const Case& c : {Case {1, 60}, Case {-1, -60}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        Player p;
        p.look({0, c.input}, 60);
        EXPECT_FLOAT_EQ(p.view.rotationYtemp, c.limit);
        EXPECT_NEAR(p.view.rotationY, c.limit, 1e-3f);
        EXPECT_NEAR(p.pitchOfView(), c.limit, 1e-2f);
        // The target waits at the limit, so the first drag back already turns the view.
        p.look({0, -c.input * 0.2f}, 1);
        EXPECT_NEAR(p.view.rotationY, c.limit - c.input, 1e-3f);
    }
}

TEST(FPSController, YawStopsAtItsLimitsWhileItsTargetRunsOn)
{
    Player p;
    p.view.minimumX = -30;
    p.view.maximumX = 30;
    p.look({1, 0}, 10);
    EXPECT_FLOAT_EQ(p.view.rotationX, 30.0f);
    EXPECT_FLOAT_EQ(p.view.rotationXtemp, 150.0f);
    p.look({-1, 0}, 20);
    EXPECT_FLOAT_EQ(p.view.rotationX, -30.0f);
    EXPECT_NEAR(p.pivot.localEulerAngles().y, 330.0f, 1e-3f);
}

TEST(FPSController, AFullTurnStartsTheCountAgainFacingTheSameWay)
{
    struct Case {
        const char* what;
        float yaw, target;
        float yawAfter, targetAfter;
    };
    const Case cases[] = {
        {"exactly one turn", 360, 360, 0, 0},
        {"one turn back", -360, -360, 0, 0},
        // The drag still owed is kept: 359 + 41 / 3 passes 360 with 40 of the target ahead.
        {"turning on past it", 359, 400, 359 + 41.0f / 3 - 360, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.view.rotationX = c.yaw;
        p.view.rotationXtemp = c.target;
        p.w.frames(1);
        EXPECT_NEAR(p.view.rotationX, c.yawAfter, 1e-3f);
        EXPECT_NEAR(p.view.rotationXtemp, c.targetAfter, 1e-3f);
        const float heading = glm::radians(c.yawAfter);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(
            p.pivot.forward(), glm::vec3(std::sin(heading), 0, std::cos(heading)), 1e-4f)));
    }
}

TEST(FPSController, ClampAngleFoldsOneTurnThenClamps)
{
    struct Case {
        float angle, min, max, result;
    };
    const Case cases[] = {
        {-400, -360, 360, -40},
        {400, -360, 360, 40},
        {-360, -360, 360, -360},
        {720, -360, 360, 360},
        {70, -60, 60, 60},
        {-70, -60, 60, -60},
        {20, -60, 60, 20},
        {-350, -60, 60, -60},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FPSController::ClampAngle(c.angle, c.min, c.max), c.result)
            << c.angle << " in " << c.min << " .. " << c.max;
}

TEST(FPSController, RotationChangeIsTheShortWayRoundAcrossZero)
{
    Player p;
    struct Step {
        float yaw;
        float change;
    };
    // Euler angles wrap at 0 and 360; the change the rifle lags by must not.
    const Step steps[] = {{-1, -1}, {1, 2}, {3, 2}, {-2, -5}};
    for (const Step& s : steps) {
        p.view.rotationX = p.view.rotationXtemp = s.yaw;
        p.w.frames(1);
        EXPECT_NEAR(p.view.rotationDif.y, s.change, 1e-3f) << "to " << s.yaw;
        EXPECT_NEAR(p.view.rotationDif.x, 0.0f, 1e-3f);
    }
}

TEST(FPSController, CameraSettlesAboveItsRestPlaceAndTheRollKickDiesAway)
{
    Player p;
    p.view.CameraForceRotation({0, 0, 20});
    p.w.seconds(0.2f);
    const float early = p.view.localCameraRotationOffset.z;
    EXPECT_LT(early, 20.0f);
    EXPECT_GT(early, 1.0f);
    EXPECT_GT(p.camera.object().localEulerAngles().z, 1.0f) << "the camera rolls with it";
    p.w.seconds(5);
    EXPECT_LT(p.view.localCameraRotationOffset.z, 0.01f);
    // Standing still the bob's cosine holds at its top.
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(p.camera.object().localPosition(), glm::vec3(0, 1.9f, 0), 1e-3f)));
    const glm::vec3 roll = p.camera.object().localEulerAngles();
    EXPECT_NEAR(std::fmod(roll.z + 180.0f, 360.0f) - 180.0f, 0.0f, 0.05f);
}

TEST(FPSController, HideGunSwitchesTheRifleCamera)
{
    Player p;
    p.view.HideGun(false);
    EXPECT_FALSE(p.gunView.enabled());
    p.view.HideGun(true);
    EXPECT_TRUE(p.gunView.enabled());
    p.view.GunView.reset();
    p.view.HideGun(false);
    EXPECT_TRUE(p.gunView.enabled()) << "without a rifle camera nothing is hidden";
}

TEST(FPSController, MoveWalksAlongTheHeadingWithASquaredPush)
{
    struct Case {
        glm::vec3 input;
        float yaw;
        glm::vec3 motorInput;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{0, 0, 1}, 0, {0, 0, 1}},
        {{0, 0, 0.5f}, 0, {0, 0, 0.25f}},
        {{0, 0, 2}, 0, {0, 0, 1}},
        {{3, 0, 4}, 0, {0.6f, 0, 0.8f}},
        {{0, 0, 1}, 90, {1, 0, 0}},
        {{-1, 0, 0}, 90, {0, 0, 1}},
        {{0, 0, 0.5f}, 180, {0, 0, -0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw));
        Player p;
        p.view.rotationX = p.view.rotationXtemp = c.yaw;
        p.w.frames(1);
        p.view.Move(c.input);
        EXPECT_EQ(p.view.direction, c.input);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(p.motor.inputMoveDirection, c.motorInput, 1e-5f)))
            << p.motor.inputMoveDirection.x << ", " << p.motor.inputMoveDirection.z;
    }
}

TEST(FPSController, BoostRelaxesBackToOne)
{
    Player p;
    p.view.Boost(1.7f);
    EXPECT_FLOAT_EQ(p.motor.boostMultiplier, 1.7f);
    p.w.frames(1);
    EXPECT_NEAR(p.motor.boostMultiplier, 1.7f - 0.7f / 60.0f, 1e-5f);
    p.w.seconds(10);
    EXPECT_NEAR(p.motor.boostMultiplier, 1.0f, 0.001f);
}

// The motor walks on real ground, and the view bobs by how fast it really goes.
TEST(WalkingMotor, WalksWhereTheViewFacesAndJumpsOncePerPress)
{
    Player p(std::nullopt, true);
    WalkingMotor& motor = p.motor;
    p.w.seconds(0.5f);
    ASSERT_TRUE(motor.grounded());

    p.view.rotationX = p.view.rotationXtemp = 90;
    for (int i = 0; i < 120; ++i) {
        p.view.Move({0, 0, 1});
        p.w.frames(1);
    }
    EXPECT_NEAR(motor.velocity().x, motor.walkSpeed, 0.05f) << "facing +X, forward walks +X";
    EXPECT_NEAR(motor.velocity().z, 0.0f, 0.05f);
    EXPECT_GT(p.object.position().x, 5.0f);
    EXPECT_TRUE(motor.grounded());

    p.view.Move({0, 0, 0});
    p.view.Jump(true);
    p.w.frames(5);
    EXPECT_GT(p.object.position().y, 0.1f) << "off the ground";
    p.w.seconds(3);
    EXPECT_TRUE(motor.grounded()) << "held, it does not jump again on landing";
    EXPECT_NEAR(glm::length(motor.velocity()), 0.0f, 0.05f);
}

} // namespace
