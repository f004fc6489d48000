#include "app/Autoplay.h"
#include "characters/Hostage.h"

#include "TestWorld.h"
#include "characters/GangsterOutOfCar.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "effects/CameraPlayController.h"
#include "engine/core/Random.h"
#include "weapon/Bullet.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where a bullet aimed at `aimPoint` from `muzzle` is after `t` seconds of flight.
glm::vec3 bulletAt(
    const glm::vec3& muzzle, const glm::vec3& aimPoint, float speed, float gravity, float t)
{
    const glm::vec3 direction = glm::normalize(aimPoint - muzzle);
    return muzzle + direction * speed * t - glm::vec3(0.0f, 0.5f * gravity * t * t, 0.0f);
}

// The lead is right when the bullet and the target are in the same place at the end of the
// flight it gives: a wrong sign of the drop, a lead left out or an iteration stopped early all
// put them apart by far more than the centimetre allowed here.
TEST(AutoplayLead, TheBulletMeetsTheTargetAtTheEndOfItsFlight)
{
    struct Case {
        const char* name;
        glm::vec3 muzzle;
        glm::vec3 target;
        glm::vec3 velocity;
        float speed;
        float gravity;
        float delay;
    };
    const Case cases[] = {
        {"standing, 100 m, level", {0, 1.6f, 0}, {0, 1.6f, 100}, {0, 0, 0}, 850, 9.81f, 0},
        {"standing, 600 m below a tower", {0, 16.6f, 0}, {-4, 1.5f, 600}, {0, 0, 0}, 850, 9.81f, 0},
        {"walking across, 300 m", {0, 19.6f, -40}, {9, 1.7f, 266}, {1.5f, 0, 0}, 850, 9.81f,
            1.0f / 60},
        {"running away, 350 m", {0, 19.6f, -40}, {9, 1.7f, 300}, {0.5f, 0, 3}, 850, 9.81f, 0.1f},
        {"running toward, slow bullet", {0, 2, 0}, {5, 1.7f, 400}, {0, 0, -6}, 400, 9.81f, 0},
        {"a car crossing, heavy drop", {0, 10, 0}, {-20, 1, 500}, {14, 0, 0}, 600, 25, 0.05f},
        {"no gravity", {0, 0, 0}, {10, 0, 200}, {2, 0, 0}, 850, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const autoplay::Lead lead
            = autoplay::leadFor(c.muzzle, c.target, c.velocity, c.speed, c.gravity, c.delay);
        const float t = lead.flightSeconds;
        ASSERT_GT(t, 0.0f);
        const glm::vec3 target = c.target + c.velocity * (c.delay + t);
        EXPECT_LT(
            glm::distance(bulletAt(c.muzzle, lead.aimPoint, c.speed, c.gravity, t), target), 0.01f);
        // Held over by the drop alone: the aim is straight above the meeting point.
        EXPECT_NEAR(glm::distance(
                        glm::vec2(lead.aimPoint.x, lead.aimPoint.z), glm::vec2(target.x, target.z)),
            0.0f, 1e-3f);
        EXPECT_NEAR(lead.aimPoint.y - target.y, 0.5f * c.gravity * t * t, 1e-3f);
    }
}

// How near the bullet's straight cast from `from` to `to` passes `point`.
float castMisses(const glm::vec3& point, const glm::vec3& from, const glm::vec3& to)
{
    const glm::vec3 along = to - from;
    const float share
        = std::clamp(glm::dot(point - from, along) / glm::dot(along, along), 0.0f, 1.0f);
    return glm::distance(point, from + share * along);
}

// A man coming down under the physics stands still between physics steps, and the bullet, cast a
// step at a time, meets him where the step it is in sees him. The lead must put it there: the
// smooth lead of a walker is off by up to a step of his fall (10 cm at 5 m/s), more than the
// miss a head allows.
TEST(AutoplayLead, ABulletCastStepByStepMeetsAManFallingInSteps)
{
    constexpr float kStep = 0.02f;
    constexpr float kSpeed = 850.0f;
    constexpr float kGravity = 9.81f;
    struct Case {
        const char* name;
        glm::vec3 muzzle;
        glm::vec3 target;
        glm::vec3 velocity;
        float firstCast;
    };
    const Case cases[] = {
        {"under a canopy, 262 m, first cast a step on", {0, 41.6f, -2}, {0, 60, 258}, {0, -4.9f, 0},
            kStep},
        {"the same, three steps on", {0, 41.6f, -2}, {0, 60, 258}, {0, -4.9f, 0}, 3 * kStep},
        {"drifting and falling, 450 m", {0, 20, 0}, {-30, 70, 450}, {1.5f, -6, 0.5f}, 2 * kStep},
        {"killed and kicked up, 200 m", {0, 40, 0}, {10, 50, 200}, {0, 8, 0}, kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const autoplay::Lead lead = autoplay::leadForStepped(
            c.muzzle, c.target, c.velocity, kSpeed, kGravity, c.firstCast, kStep);
        const glm::vec3 launch = glm::normalize(lead.aimPoint - c.muzzle) * kSpeed;
        float nearest = 1e9f;
        for (int i = 0; i * kStep < 2 * lead.flightSeconds; ++i) {
            const float t = static_cast<float>(i) * kStep;
            const auto bullet = [&](float at) {
                return c.muzzle + launch * at - glm::vec3(0, 0.5f * kGravity * at * at, 0);
            };
            const glm::vec3 seen = c.target + c.velocity * (c.firstCast + t);
            nearest = std::min(nearest, castMisses(seen, bullet(t), bullet(t + kStep)));
        }
        EXPECT_LT(nearest, 0.01f);
    }
}

// Samples of a point at 60 frames a second, as the autoplay takes them.
struct Motion {
    const char* name;
    // Position at time t.
    glm::vec3 (*at)(double t);
    double seconds;
    glm::vec3 velocity;
    bool steady;
};

glm::vec3 standing(double)
{
    return {3, 0, 300};
}

glm::vec3 walking(double t)
{
    return glm::vec3(9, 0, 340) + static_cast<float>(t) * glm::vec3(0.2f, 0, -1.5f);
}

// Walks, then runs twice as fast from 1 s on.
glm::vec3 breakingIntoARun(double t)
{
    const float walked = static_cast<float>(std::min(t, 1.0));
    const float ran = static_cast<float>(std::max(t - 1.0, 0.0));
    return glm::vec3(0, 0, 300) + glm::vec3(0, 0, -1.5f) * walked + glm::vec3(0, 0, -3) * ran;
}

// Steps back and forth by 10 cm, as a man bumping into another does.
glm::vec3 jostled(double t)
{
    return {0.1f * static_cast<float>(static_cast<int>(t * 10) % 2), 0, 200};
}

TEST(AutoplayMotionTrack, TellsTheVelocityAndWhetherTheMotionIsSteady)
{
    const Motion motions[] = {
        {"standing", standing, 1.0, {0, 0, 0}, true},
        {"walking", walking, 1.0, {0.2f, 0, -1.5f}, true},
        {"walking, seen for less than the window", walking, 0.2, {0.2f, 0, -1.5f}, false},
        {"just broken into a run", breakingIntoARun, 1.1, {0, 0, -2}, false},
        {"running for longer than the window", breakingIntoARun, 1.5, {0, 0, -3}, true},
        {"jostled", jostled, 1.0, {0, 0, 0}, false},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.name);
        autoplay::MotionTrack track;
        for (int frame = 0; frame <= static_cast<int>(m.seconds * 60.0 + 0.5); ++frame) {
            const double t = frame / 60.0;
            track.add(t, m.at(t));
        }
        EXPECT_EQ(track.steady(0.03f), m.steady);
        // Mid-change the fit lies between the two paces; elsewhere it is the pace.
        const float tolerance = m.steady ? 0.01f : 1.0f;
        EXPECT_LT(glm::distance(track.velocity(), m.velocity), tolerance);
    }
}

// A paused game keeps giving the same time: those samples replace each other, so the window
// still spans the seconds of play it saw, not the frames.
TEST(AutoplayMotionTrack, SamplesOfOneMomentCountOnce)
{
    autoplay::MotionTrack track;
    for (int frame = 0; frame < 10; ++frame)
        track.add(frame / 60.0, walking(frame / 60.0));
    for (int frame = 0; frame < 60; ++frame)
        track.add(9 / 60.0, walking(9 / 60.0));
    EXPECT_FALSE(track.steady(0.03f));
    EXPECT_LT(glm::distance(track.velocity(), glm::vec3(0.2f, 0, -1.5f)), 0.01f);
    track.clear();
    EXPECT_EQ(track.velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(track.steady(1.0f));
}

// A level shot along +z from 1 m up, 425 m in half a second, past one car on a road across it
// at 200 m, which the bullet reaches 0.235 s after it leaves: the car stops it when it is on the
// line then, wherever it is when the trigger is pulled.
TEST(AutoplayTraffic, AShotWaitsForTheCarThatWillBeOnTheLine)
{
    constexpr float kCarRadius = 2.3f;
    struct Case {
        const char* name;
        glm::vec3 car;
        glm::vec3 velocity;
        float delay;
        bool clear;
    };
    const Case cases[] = {
        {"standing on the line", {0, 1, 200}, {0, 0, 0}, 0, false},
        {"standing beside it", {5, 1, 200}, {0, 0, 0}, 0, true},
        {"driving into it", {-3.5f, 1, 200}, {10, 0, 0}, 0, false},
        {"on it now, gone by then", {1, 1, 200}, {10, 0, 0}, 0, true},
        {"still short of it when the bullet leaves at once", {-5.5f, 1, 200}, {10, 0, 0}, 0, true},
        {"in it when the bullet leaves a tenth later", {-5.5f, 1, 200}, {10, 0, 0}, 0.1f, false},
        {"behind the target, past the end of the flight", {0, 1, 450}, {0, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const autoplay::Flight flight {{0, 1, 0}, {0, 0, 1}, 850, 0, c.delay, 0.5f, 0.02f};
        const std::vector<autoplay::Crossing> cars = {{c.car, c.velocity, kCarRadius}};
        EXPECT_EQ(autoplay::flightClearOf(flight, cars), c.clear);
    }
    EXPECT_TRUE(autoplay::flightClearOf({{0, 1, 0}, {0, 0, 1}, 850, 9.81f, 0, 0.5f, 0.02f}, {}));
}

// A man standing 120 m off, a little to the right of where the player looks, across a raised
// road with traffic on both lanes, the cars' cabins and vans' boxes as high as the line of fire
// from the player standing on the ground.
const char* const kTrafficCrossing = R"({"objects": [
  {"name": "Lighting", "components": [{"type": "SceneLighting"}]},
  {"name": "Ground", "tag": "ground", "position": [0, 0, 100], "scale": [400, 1, 400],
    "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
  {"name": "Road", "position": [0, 0.3, 60], "scale": [200, 0.6, 12],
    "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]},
  {"name": "Traffic",
    "components": [{"type": "AICarSprawner", "waypoints": "./Route", "AICars": ["template:car", "template:van"]}],
    "children": [{"name": "Route", "children": [
      {"name": "P0", "position": [-80, 0.6, 60]}, {"name": "P1", "position": [-60, 0.6, 60]},
      {"name": "P2", "position": [60, 0.6, 60]}, {"name": "P3", "position": [80, 0.6, 60]}]}]},
  {"template": "figure", "name": "Target", "position": [15, 0, 120], "rotation": [0, 187, 0]},
  {"template": "player", "name": "Player", "position": [0, 0, 0]},
  {"template": "mission", "name": "GameController",
    "components": [{"type": "GameController", "actioncamera": "/ActionCamera"}]},
  {"name": "ActionCamera", "active": false,
    "components": [{"type": "ActionCamera"}, {"type": "ViewCamera", "enabled": false, "depth": 2}]},
  {"template": "mission_hud", "name": "Hud"}
]})";

// With the road full of cars the autoplay neither shoots into one standing in its line nor into
// one that drives into it while the bullet flies: its first shot kills the man. Nor does it take a
// car for a target, even one given hit points and a hit zone.
TEST(AutoplayTraffic, TheFirstShotAcrossTheTrafficKills)
{
    constexpr int kRuns = 12;
    for (int seed = 1; seed <= kRuns; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestWorld w {LONGSHOT_SCENES_DIR};
        w.engine->random() = Random(static_cast<uint64_t>(seed));
        w.loadText(kTrafficCrossing);
        Probe& ears = w.probe(*w.scene().findPath("/Lighting"), "ears");
        w.center().AddObserver(ears, "OnBulletFire");
        // Five cars on the road before the first aim.
        w.seconds(11.0f + 0.25f * static_cast<float>(seed));
        for (SceneObject* car : w.scene().findAllWithTag("AICar")) {
            car->addBehaviour<DamageManager>();
            car->child(0).addBehaviour<Hit_Body>();
        }
        const GameController& mission
            = *w.scene().findPath("/GameController")->getBehaviour<GameController>();
        Autoplay player(Autoplay::Mode::Win);
        for (int frame = 0; frame < 30 * 60 && mission.criminalsKilled < 1; ++frame) {
            player.beforeFrame(*w.engine);
            w.frames(1);
        }
        EXPECT_EQ(mission.criminalsKilled, 1);
        EXPECT_LT(w.scene().findPath("/Target")->getBehaviour<DamageManager>()->hp, 1);
        w.seconds(0.5f);
        EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "ears:OnBulletFire"), 1);
    }
}

// Playing to win in a stage with a vision aid, the autoplay switches it on by a tap on its
// button, and again after a pause has switched it off; without a target it does nothing else.
TEST(AutoplayVisionAid, SwitchesTheAidOnWithItsButton)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(R"({"name": "Night", "objects": [
      {"template": "player", "name": "Player"},
      {"template": "mission", "name": "GameController"},
      {"template": "mission_hud", "name": "Hud"},
      {"name": "VisionAid", "components": [{"type": "CameraPlayController", "Light": "./Lamp",
        "cam": "/Player/FPSmain/FPSCamera", "button": "/Hud/EffectButton"}], "children": [{"name": "Lamp"}]}
    ]})");
    Autoplay autoplay(Autoplay::Mode::Win);
    const auto play = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            autoplay.beforeFrame(*w.engine);
            w.frames(1);
        }
    };
    const CameraPlayController& aid = *w.scene().findBehaviour<CameraPlayController>();
    play(0.1f);
    EXPECT_TRUE(aid.isEffectOn);
    w.scene().findBehaviour<GameController>()->pauseGame();
    w.scene().findBehaviour<GameController>()->play();
    ASSERT_FALSE(aid.isEffectOn);
    play(1.0f);
    EXPECT_FALSE(aid.isEffectOn) << "its button is not back yet";
    play(1.0f);
    EXPECT_TRUE(aid.isEffectOn);
}

// A man standing 60 m from the player on open ground, and maybe a passer-by walking across the
// line between them 10 m in front of him, seen by the autoplay through the mission's controls.
struct ClearLineRun {
    explicit ClearLineRun(bool withPasserBy, const char* also = "")
    {
        std::string text = R"({"objects": [
            {"name": "Ground", "tag": "ground", "scale": [400, 1, 400],
             "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
            {"name": "Away", "position": [0, 0, 90]},
            {"template": "figure", "name": "Target", "position": [0, 0, 60], "rotation": [0, 180, 0],
             "components": [{"type": "CharacterMover"}, {"type": "ClipPlayer"},
               {"type": "CriminalScript", "goBackPostions": ["/Away"]}]},
            {"template": "player", "name": "Player"},
            {"template": "mission", "name": "GameController"},
            {"template": "mission_hud", "name": "Hud"})";
        // Walking towards +x at 1 m/s, his arm already on the line: across it in the first
        // seconds, while the autoplay has the man in its sights.
        if (withPasserBy)
            text += R"(,
            {"template": "bystander_man", "name": "PasserBy", "position": [-0.3, 0, 50],
             "rotation": [0, 90, 0]})";
        text += also;
        text += "]}";
        w.loadText(text);
        w.engine->setScreenSize({1280, 720});
    }

    // Plays until the first bullet is out, for at most `seconds`; the seconds it took.
    std::optional<float> firstShot(float seconds)
    {
        for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
            autoplay.beforeFrame(*w.engine);
            w.frames(1);
            if (!w.scene().findAllBehaviours<Bullet>().empty())
                return frame / 60.0f;
        }
        return std::nullopt;
    }

    int hp(const char* path) { return w.scene().findPath(path)->getBehaviour<DamageManager>()->hp; }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Autoplay autoplay {Autoplay::Mode::Win};
};

// With nobody in the way the autoplay shoots as soon as it has the man in its sights. A passer-by
// whose head crosses the line holds the shot, with the autoplay still aiming, until he is clear
// of it by a margin for the sway, not merely off its centre. The shot then kills the man and
// leaves the passer-by unharmed.
TEST(AutoplayClearLine, APasserByCrossingTheLineHoldsTheShotUntilHeIsClearOfIt)
{
    ClearLineRun alone(false);
    const std::optional<float> unhindered = alone.firstShot(10.0f);
    ASSERT_TRUE(unhindered);

    ClearLineRun crossed(true);
    const std::optional<float> held = crossed.firstShot(10.0f);
    ASSERT_TRUE(held);
    EXPECT_GT(*held, *unhindered);
    // The line passes at the height of his head, 0.12 m round; the margin is the target's head
    // radius, the same, less a frame's walk.
    constexpr float kHeadRadius = 0.12f;
    constexpr float kFrameWalk = 1.0f / 60.0f;
    EXPECT_GT(crossed.w.scene().findPath("/PasserBy")->position().x,
        kHeadRadius + kHeadRadius - kFrameWalk)
        << "shot after " << *held << " s";
    crossed.w.seconds(1.0f);
    EXPECT_LT(crossed.hp("/Target"), 1);
    EXPECT_GT(crossed.hp("/PasserBy"), 0);
}

// A gangster holding a woman 60 m from the player on open ground, both facing him, she `apart`
// metres to his right as the player sees them; she is his hostage, or a bystander who only stands
// there.
struct HostageRun {
    HostageRun(float apart, bool hostage)
    {
        std::string text = R"({"objects": [
            {"name": "Ground", "tag": "ground", "scale": [400, 1, 400],
             "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
            {"template": "figure", "name": "Gangster", "position": [0, 0, 60], "rotation": [0, 180, 0],
             "components": [{"type": "StateAnimator", "defaultClip": ""}, {"type": "GangsterScript"}]},
            {"template": "player", "name": "Player"},
            {"template": "mission", "name": "GameController"},
            {"template": "mission_hud", "name": "Hud"},)";
        text.append(hostage ? R"({"template": "figure", "name": "Woman",
             "components": [{"type": "StateAnimator"}, {"type": "Hostage"}], )"
                            : R"({"template": "bystander_woman", "name": "Woman", )");
        text.append(R"("position": [)").append(std::to_string(apart));
        text.append(R"(, 0, 59.6], "rotation": [0, 180, 0]}]})");
        w.loadText(text);
        w.engine->setScreenSize({1280, 720});
    }

    // Plays for at most `seconds` or until the first bullet is out; whether one is.
    bool shoots(float seconds)
    {
        for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
            autoplay.beforeFrame(*w.engine);
            w.frames(1);
            if (!w.scene().findAllBehaviours<Bullet>().empty())
                return true;
        }
        return false;
    }

    int hp(const char* path) { return w.scene().findPath(path)->getBehaviour<DamageManager>()->hp; }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Autoplay autoplay {Autoplay::Mode::Win};
};

// Never a shot that could touch the hostage: with her well to one side its first shot kills him
// and she is released; a hand's breadth nearer, where a shot beside a mere bystander goes, it
// keeps aiming and holds its fire, and nobody is hurt.
TEST(AutoplayHostage, TheOnlyShotAtHerTakerIsOneThatCannotTouchHer)
{
    struct Case {
        const char* what;
        float apart;
        bool hostage;
        bool fires;
    };
    const Case cases[] = {
        {"a hostage well to one side", 1.0f, true, true},
        {"a bystander close by", 0.32f, false, true},
        {"a hostage as close", 0.32f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostageRun run(c.apart, c.hostage);
        EXPECT_EQ(run.shoots(10.0f), c.fires);
        run.w.seconds(1.0f);
        EXPECT_EQ(run.hp("/Gangster") < 1, c.fires) << "a first shot kills him";
        EXPECT_GT(run.hp("/Woman"), 0);
        if (c.hostage && c.fires) {
            EXPECT_EQ(run.w.scene().findPath("/Woman")->getBehaviour<Hostage>()->state,
                Hostage::STATE_RUN);
        }
    }
}

} // namespace

namespace {

constexpr int kChipStageScene = 10;

// Stage 8 with the courier walking the other way, right to left as the player sees him: the
// case in his right hand is then on his far side, behind his legs and hips for most of his
// walk. A player to win aims at the case and waits for it to show; a shot through him kills
// him by the body and fails the mission. However long the autoplay has waited, it never takes
// that shot: he gets away, or it hits the case where it shows between his legs.
TEST(AutoplayChip, NeverFiresThroughTheCarrierAtTheChip)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    std::string error;
    ASSERT_TRUE(
        w.engine->loadSceneFile(w.engine->sceneFile(kChipStageScene), kChipStageScene, &error))
        << error;
    SceneObject& courier = *w.scene().findPath("/Courier");
    courier.setRotation(glm::quat(glm::radians(glm::vec3(0, 270, 0))));
    SceneObject& away = w.scene().createObject("FarAway");
    away.setPosition({-30, 0.16f, 303});
    courier.getBehaviour<GangsterOutOfCar>()->destination = Ref<SceneObject>(&away);
    Autoplay player(Autoplay::Mode::Win);
    GameController& mission
        = *w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    for (int frame = 0; frame < 90 * 60 && !mission.resultShown(); ++frame) {
        player.beforeFrame(*w.engine);
        w.frames(1);
    }
    ASSERT_TRUE(mission.resultShown());
    EXPECT_NE(mission.MissionDetailsText->text, "TARGET Missed");
}

} // namespace

// Another enemy standing just beside the line, his head inside the margin the autoplay keeps
// clear, is no reason to hold the shot: a bullet that grazes him hits a man to be shot anyway.
// (Holding for him, it waited for ever where three gangsters stand beside their car.)
TEST(AutoplayClearLine, AnotherEnemyBesideTheLineDoesNotHoldTheShot)
{
    ClearLineRun alone(false);
    const std::optional<float> unhindered = alone.firstShot(10.0f);
    ASSERT_TRUE(unhindered);

    ClearLineRun beside(false, R"(,
            {"template": "figure", "name": "Accomplice", "position": [0.18, 0, 50]})");
    const std::optional<float> shot = beside.firstShot(10.0f);
    ASSERT_TRUE(shot) << "never fired";
    EXPECT_LT(*shot, *unhindered + 1.0f);
    beside.w.seconds(1.0f);
    EXPECT_TRUE(beside.hp("/Target") < 1 || beside.hp("/Accomplice") < 1);
}

namespace {

// A man standing 300 m off, straight ahead of the player on the ground; 20 m short of him a
// getaway car drives across the line of fire on a raised road, its windows as high as the
// bullet's arc there. The car starts at x = CAR_X and drives right at its fixed pace.
const char* const kGetawayCrossing = R"({"objects": [
  {"name": "Lighting", "components": [{"type": "SceneLighting"}]},
  {"name": "Ground", "tag": "ground", "position": [0, 0, 150], "scale": [600, 1, 600],
    "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
  {"name": "Road", "position": [0, 0.45, 280], "scale": [200, 0.9, 8],
    "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]},
  {"name": "PickUp", "position": [60, 0.9, 280]},
  {"name": "Getaway", "position": [90, 0.9, 280]},
  {"template": "car_body", "name": "GetawayCar", "position": [CAR_X, 0.9, 280], "rotation": [0, 90, 0],
    "components": [{"type": "GangsterCar", "Waypoint1": "/PickUp", "Waypoint2": "/Getaway"}]},
  {"template": "figure", "name": "Target", "position": [0, 0, 300], "rotation": [0, 180, 0]},
  {"template": "player", "name": "Player", "position": [0, 0, 0]},
  {"template": "mission", "name": "GameController",
    "components": [{"type": "GameController", "actioncamera": "/ActionCamera"}]},
  {"name": "ActionCamera", "active": false,
    "components": [{"type": "ActionCamera"}, {"type": "ViewCamera", "enabled": false, "depth": 2}]},
  {"template": "mission_hud", "name": "Hud"}
]})";

// The bullet takes a third of a second to the car's road, in which the car drives on 1.7 m: a
// shot fired as the car comes up to the line meets it there. Whenever the car comes, the
// autoplay's first shot kills the man.
TEST(AutoplayGetawayCar, TheFirstShotPastTheDrivingGetawayCarKills)
{
    for (float carX = -12.0f; carX <= -4.0f; carX += 0.5f) {
        SCOPED_TRACE("car from x " + std::to_string(carX));
        TestWorld w {LONGSHOT_SCENES_DIR};
        std::string text = kGetawayCrossing;
        text.replace(text.find("CAR_X"), 5, std::to_string(carX));
        w.loadText(text);
        Probe& ears = w.probe(*w.scene().findPath("/Lighting"), "ears");
        w.center().AddObserver(ears, "OnBulletFire");
        const GameController& mission
            = *w.scene().findPath("/GameController")->getBehaviour<GameController>();
        Autoplay player(Autoplay::Mode::Win);
        for (int frame = 0; frame < 20 * 60 && mission.criminalsKilled < 1; ++frame) {
            player.beforeFrame(*w.engine);
            w.frames(1);
        }
        EXPECT_EQ(mission.criminalsKilled, 1);
        w.seconds(0.5f);
        EXPECT_EQ(std::count(w.journal.begin(), w.journal.end(), "ears:OnBulletFire"), 1);
    }
}

} // namespace

namespace {

// Three men of a gang 60 m ahead on open ground: the one straight ahead behind a wall, one to
// the right in plain sight and a runaway, standing for the test, to the left.
constexpr const char* kGangBehindAWall = R"({"objects": [
  {"name": "Ground", "tag": "ground", "scale": [400, 1, 400],
   "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
  {"name": "Wall", "position": [0, 2, 50], "scale": [10, 4, 0.5],
   "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]},
  {"template": "figure", "name": "Hidden", "position": [0, 0, 60], "rotation": [0, 180, 0]},
  {"template": "figure", "name": "InSight", "position": [8, 0, 60], "rotation": [0, 180, 0]},
  {"template": "enemy_runner", "name": "Runaway", "position": [-8, 0, 60], "rotation": [0, 180, 0],
   "components": [{"type": "EnemyRunAway1", "speed": 0, "animationName": "Run"}]},
  {"template": "player", "name": "Player"},
  {"template": "mission", "name": "GameController",
   "components": [{"type": "GameController", "criminalsToKill": 3}]},
  {"template": "mission_hud", "name": "Hud"}
]})";

// The man nearest the view is out of sight: the autoplay does not wait for him, and of the two
// in sight it takes the runaway first, who would soon be gone.
TEST(AutoplayTargets, ARunawayFirstThenWhoeverIsInSightNeverOneBehindAWall)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(kGangBehindAWall);
    w.engine->setScreenSize({1280, 720});
    Autoplay autoplay(Autoplay::Mode::Win);
    // A dead man's object is removed a second after his death.
    const std::vector<std::string> men {"/Hidden", "/InSight", "/Runaway"};
    std::vector<Ref<DamageManager>> health;
    for (const std::string& path : men)
        health.emplace_back(w.scene().findPath(path)->getBehaviour<DamageManager>());
    const auto dead = [&](size_t man) { return !health[man] || health[man]->hp < 1; };
    std::vector<std::string> order;
    for (int frame = 0; frame < 30 * 60 && order.size() < 2; ++frame) {
        autoplay.beforeFrame(*w.engine);
        w.frames(1);
        for (size_t man = 0; man < men.size(); ++man)
            if (dead(man) && std::find(order.begin(), order.end(), men[man]) == order.end())
                order.push_back(men[man]);
    }
    EXPECT_EQ(order, (std::vector<std::string> {"/Runaway", "/InSight"}));
    EXPECT_FALSE(dead(0));
}

} // namespace

namespace {

// A man walking across open ground 250 m ahead of a player 30 m up on a tower: the bullet's arc
// comes down steeply onto him. Cast against the scene as it is, its last steps pass where he will
// be, empty yet, and on into the ground behind; the autoplay must still see the shot as clear.
constexpr const char* kWalkerBelowATower = R"({"objects": [
  {"name": "Ground", "tag": "ground", "scale": [1000, 1, 1000],
   "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
  {"name": "Tower", "position": [0, 15, -3], "scale": [6, 30, 6],
   "components": [{"type": "MeshRenderer"}, {"type": "MeshCollider"}]},
  {"template": "enemy_runner", "name": "Walker", "position": [-10, 0, 250], "rotation": [0, 90, 0],
   "components": [{"type": "EnemyRunAway1", "speed": 1.5, "animationName": "walk"}]},
  {"template": "player", "name": "Player", "position": [0, 30, -1]},
  {"template": "mission", "name": "GameController"},
  {"template": "mission_hud", "name": "Hud"}
]})";

TEST(AutoplayClearLine, AManWalkingFarBelowIsShot)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(kWalkerBelowATower);
    w.engine->setScreenSize({1280, 720});
    Autoplay autoplay(Autoplay::Mode::Win);
    const GameController& mission = *w.scene().findBehaviour<GameController>();
    for (int frame = 0; frame < 15 * 60 && mission.criminalsKilled < 1; ++frame) {
        autoplay.beforeFrame(*w.engine);
        w.frames(1);
    }
    EXPECT_EQ(mission.criminalsKilled, 1);
}

} // namespace

namespace {

// A one-chance target 80 m off on open ground, hit points as given, with the player and the
// mission's controls; whatever it does is heard on the bus.
struct OneChanceRun {
    explicit OneChanceRun(int hitPoints)
    {
        w.loadText(R"({"objects": [
            {"name": "Ground", "tag": "ground", "scale": [400, 1, 400],
             "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
            {"template": "figure", "name": "Mastermind", "position": [3, 0, 80], "rotation": [0, 180, 0],
             "components": [{"type": "ClipPlayer"}, {"type": "OnlyStandingEnemy", "isGameOverOnFire": true},
               {"type": "DamageManager", "hp": )"
            + std::to_string(hitPoints) + R"(}]},
            {"template": "player", "name": "Player"},
            {"template": "mission", "name": "GameController"},
            {"template": "mission_hud", "name": "Hud"}
        ]})");
        w.engine->setScreenSize({1280, 720});
        Probe& ears = w.probe(w.scene().createObject("Ears"), "ears");
        w.center().AddObserver(ears, "OnBulletFire");
        w.center().AddObserver(ears, "escaped");
    }

    void play(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            autoplay.beforeFrame(*w.engine);
            w.frames(1);
        }
    }
    long heard(const char* what) const
    {
        return std::count(w.journal.begin(), w.journal.end(), std::string("ears:") + what);
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Autoplay autoplay {Autoplay::Mode::Win};
};

// One chance: a shot that leaves her alive lets her get away, so the autoplay fires only where a
// head shot's damage covers her hit points, and then once, for the kill. Where it does not, it
// never pulls the trigger at all, however long it has her in its sights.
TEST(AutoplayOneChance, FiresOnlyAHeadShotThatSurelyKills)
{
    struct Case {
        const char* what;
        int hitPoints;
        long shots;
    };
    // The bolt rifle's 60 in the head, three times over, is 180.
    const Case cases[] = {
        {"as the figure comes", 100, 1},
        {"just within a head shot", 180, 1},
        {"beyond a head shot", 181, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OneChanceRun run(c.hitPoints);
        run.play(10.0f);
        EXPECT_EQ(run.heard("OnBulletFire"), c.shots);
        EXPECT_EQ(run.heard("escaped"), 0);
        // Killed, her living model is gone a second later.
        const SceneObject* her = run.w.scene().findPath("/Mastermind");
        EXPECT_EQ(her && her->getBehaviour<DamageManager>()->hp > 0, c.shots == 0);
    }
}

// An enemy sniper off to the side of the view and a criminal straight ahead: the sniper's
// countdown makes him the first to shoot, though the criminal is nearer the aim.
TEST(AutoplayUrgency, TheSniperWhoseCountdownRunsIsShotFirst)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(R"({"objects": [
        {"name": "Ground", "tag": "ground", "scale": [400, 1, 400],
         "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
        {"name": "Away", "position": [0, 0, 200]},
        {"template": "figure", "name": "Criminal", "position": [0, 0, 70], "rotation": [0, 180, 0],
         "components": [{"type": "CharacterMover"}, {"type": "ClipPlayer"},
           {"type": "CriminalScript", "isIdle": true, "timeToStayOnCrimeScene": 60, "goBackPostions": ["/Away"]}]},
        {"name": "Mark", "components": [{"type": "AudioEmitter"}]},
        {"template": "figure", "name": "Sniper", "position": [30, 0, 70], "rotation": [0, 205, 0],
         "components": [{"type": "AudioEmitter"},
           {"type": "EnemySniper", "playerPos": "/Mark", "myGunTip": "./Tip", "timeToKill": 20}],
         "children": [{"name": "Tip", "position": [0, 1.4, 0.5]}]},
        {"template": "player", "name": "Player"},
        {"template": "mission", "name": "GameController", "components": [{"type": "GameController", "criminalsToKill": 2}]},
        {"template": "mission_hud", "name": "Hud"}
    ]})");
    w.engine->setScreenSize({1280, 720});
    Autoplay autoplay(Autoplay::Mode::Win);
    const auto alive = [&](const char* path) {
        const SceneObject* o = w.scene().findPath(path);
        return o && o->getBehaviour<DamageManager>()->hp > 0;
    };
    for (int frame = 0; frame < 15 * 60 && alive("/Sniper") && alive("/Criminal"); ++frame) {
        autoplay.beforeFrame(*w.engine);
        w.frames(1);
    }
    EXPECT_FALSE(alive("/Sniper"));
    EXPECT_TRUE(alive("/Criminal"));
}

} // namespace
