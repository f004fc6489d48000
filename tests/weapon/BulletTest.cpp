/*
 * Fires bullets in small simulated scenes and checks their flight, what they hit and what they
 * report, then how the action camera slows time for a shot. fire and fireAt create a bullet whose
 * behaviour starts only when the next frame runs, so tests set its fields and facing in between.
 * Frames then run until the bullet is gone or far enough along; a Ref to its object tells which,
 * since the plain Bullet reference must not be used once the object is destroyed. Figure is a
 * target whose lost hit points and spawned impacts show the part hit, and BulletTime is a world
 * with the camera and a counter of its announcements. Each row of a case table builds its own
 * world, so no time scale or object carries over.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ViewCamera.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/BulletListener.h"

#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace {

// A bullet fired along +Z from 100 m up, over empty ground.
Bullet& fire(TestWorld& world, const glm::vec3& from = {0.0f, 100.0f, 0.0f})
{
    // The object keeps its default rotation, which faces +Z. No frame runs here, so the caller can
    // still change speed, lifetime or facing before the bullet starts.
    SceneObject& o = world.scene().createObject("Bullet");
    o.setPosition(from);
    return o.addBehaviour<Bullet>();
}

struct BallisticCase {
    float speed;
    float gravity;
};

TEST(Bullet, DropsOverItsFlightAsABallisticArc)
{
    // The row with zero gravity must stay at 100 m all the way; the others differ in speed and
    // pull so that neither value can be ignored unnoticed.
    const BallisticCase cases[]
        = {{850.0f, 9.81f}, {400.0f, 9.81f}, {850.0f, 0.0f}, {600.0f, 25.0f}};
    for (const BallisticCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " m/s, g " + std::to_string(c.gravity));
        TestWorld world;
        Bullet& bullet = fire(world);
        bullet.Speed = c.speed;
        bullet.Gravity = c.gravity;
        const Ref<SceneObject> flying(&bullet.object());

        // Testing the Ref first ends the loop if the bullet disappears early. The last frame
        // usually overshoots 500 m, which is why the time below comes from the position reached
        // and not from 500.
        while (flying && flying->position().z < 500.0f)
            world.frames(1);
        ASSERT_TRUE(flying);

        // Horizontal speed stays the muzzle speed, so the range gives the time of flight.
        const glm::vec3 at = flying->position();
        // At 850 m/s, 500 m takes 0.588 s and the drop is 0.5 * 9.81 * 0.588², about 1.70 m; at
        // 400 m/s it takes 1.25 s and drops 7.66 m.
        const float t = at.z / c.speed;
        EXPECT_NEAR(at.y, 100.0f - 0.5f * c.gravity * t * t, 0.005f);
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_TRUE(glm::all(
            glm::epsilonEqual(bullet.velocity(), glm::vec3(0, -c.gravity * t, c.speed), 1e-2f)));
        EXPECT_TRUE(glm::all(
            glm::epsilonEqual(flying->forward(), glm::normalize(bullet.velocity()), 1e-5f)))
            << "it faces along its flight";
        // StartPoint stays where the shot was fired while the object moves on.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(bullet.StartPoint, glm::vec3(0, 100, 0), 1e-6f)));
    }
}

TEST(Bullet, IsGoneAfterItsLifetime)
{
    TestWorld world;
    Bullet& bullet = fire(world);
    bullet.LifeTime = 0.5f;
    const Ref<SceneObject> flying(&bullet.object());

    // The two checks fall at 0.4 s and 0.6 s, a tenth of a second either side of the lifetime, so
    // the length of a frame does not decide the result.
    world.seconds(0.4f);
    EXPECT_TRUE(flying);
    world.seconds(0.2f);
    EXPECT_FALSE(flying);
}

// One value of the sound setting, with null leaving it unset, and the order in which the emitter
// and the bullet are added to the object.
struct SoundCase {
    const char* fx;
    bool emitterFirst;
    bool plays;
};

TEST(Bullet, ASoundSettingOtherThanOneSilencesIt)
{
    const SoundCase cases[] = {{nullptr, true, true}, {"1", false, true}, {"0", true, false},
        {"0", false, false}, {"2", true, false}};
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(std::string("fx ") + (c.fx ? c.fx : "unset")
            + (c.emitterFirst ? ", emitter first" : ", bullet first"));
        TestWorld world;
        if (c.fx)
            world.store.setInt("fx", std::stoi(c.fx));
        // The shot is assembled under the template holder and only its copy is put into the live
        // scene, so the emitter's playOnAwake is tried on an object that already has both
        // behaviours.
        SceneObject& shot = world.scene().createObject("Bullet", &world.scene().templateHolder());
        auto addEmitter = [&] {
            auto& e = shot.addBehaviour<AudioEmitter>();
            e.clip = SoundClip {"rifle shot"};
            e.playOnAwake = true;
        };
        if (c.emitterFirst)
            addEmitter();
        shot.addBehaviour<Bullet>();
        if (!c.emitterFirst)
            addEmitter();

        SceneObject& made = world.scene().instantiate(shot, {0, 100, 0}, glm::quat(1, 0, 0, 0));
        world.frames(1);

        // The emitter would play by itself on waking, so a silent one shows that the bullet
        // stopped it, whichever of the two was added first.
        EXPECT_EQ(made.getBehaviour<AudioEmitter>()->isPlaying(), c.plays);
    }
}

// The direction from `from` whose arc passes through `target`: aimed above it by the drop.
glm::vec3 heldOver(const glm::vec3& from, const glm::vec3& target, float speed, float gravity)
{
    // The target must not be straight above or below: with no horizontal distance, the normalize
    // further down would divide by zero.
    const glm::vec3 d = target - from;
    const float range = glm::length(glm::vec2(d.x, d.z));
    float elevation = std::atan2(d.y, range);
    for (int i = 0; i < 5; ++i) {
        // Flight time depends on the elevation and the elevation on the drop in that time, so the
        // two are refined in turn. For a level target 300 m off at 600 m/s and 9.81, the first
        // pass gives 0.5 s, a drop of 1.23 m and an elevation of 0.0041 rad; later passes barely
        // change it because the cosine stays close to 1.
        const float t = range / (speed * std::cos(elevation));
        elevation = std::atan2(d.y + 0.5f * gravity * t * t, range);
    }
    const glm::vec3 across = glm::normalize(glm::vec3(d.x, 0.0f, d.z));
    return across * std::cos(elevation) + glm::vec3(0, std::sin(elevation), 0);
}

// A figure standing `distance` down the range, its front towards the shooter: body zones on
// legs and torso, a head zone, a heart zone just in front of the chest. Each part leaves an
// impact named after it, so a test sees which part was hit.
struct Figure {
    // The scene owns the objects and the figure keeps plain pointers to them, so it must not
    // outlive the world it was built in.
    Figure(TestWorld& w, float distance)
        : world(w)
    {
        root = &world.scene().createObject("Figure");
        root->setPosition({0.0f, 0.0f, distance});
        damage = &root->addBehaviour<DamageManager>();
        // Starts from a known large total, so hitPointsTaken can read the damage as a simple
        // difference.
        damage->hp = kHitPoints;
        box("Legs", "Hit_Body", {0.0f, 0.5f, 0.0f}, {0.35f, 1.0f, 0.25f});
        box("Torso", "Hit_Body", {0.0f, 1.33f, 0.0f}, {0.45f, 0.65f, 0.25f});
        // The heart box spans z from -0.165 to -0.125 and the torso's front face is at -0.125, so
        // a bullet from the front meets the heart first.
        box("Heart", "Hit_Heart", kHeart, {0.1f, 0.1f, 0.04f});
        SceneObject& head = part("Head", "Hit_Head", {0.0f, 1.78f, 0.0f});
        head.addBehaviour<SphereCollider>().radius = 0.12f;
    }
    SceneObject& part(const std::string& name, const char* zoneClass, const glm::vec3& at)
    {
        SceneObject& o = world.scene().createObject(name, root);
        o.setLocalPosition(at);
        // The cast is unchecked and the lookup result is dereferenced at once, so zoneClass must
        // name a registered class derived from HitZone.
        auto& zone = static_cast<HitZone&>(o.addBehaviour(*world.registry.find(zoneClass)));
        // The impact is a template, and impactOf relies on findByName passing over templates: it
        // finds something only once a hit has spawned a copy.
        zone.ImpactEffect
            = &world.scene().createObject("Impact " + name, &world.scene().templateHolder());
        return o;
    }
    void box(
        const std::string& name, const char* zoneClass, const glm::vec3& at, const glm::vec3& size)
    {
        part(name, zoneClass, at).addBehaviour<BoxCollider>().size = size;
    }
    glm::vec3 point(const glm::vec3& local) const { return root->transformPoint(local); }
    int hitPointsTaken() const { return kHitPoints - damage->hp; }
    SceneObject* impactOf(const std::string& name) const
    {
        // Null means that this part has left no impact.
        return world.scene().findByName("Impact " + name);
    }

    static constexpr int kHitPoints = 100000;
    // Used both to place the heart box and to aim at it, so the two cannot drift apart.
    static constexpr glm::vec3 kHeart {0.0f, 1.45f, -0.145f};
    TestWorld& world;
    SceneObject* root = nullptr;
    DamageManager* damage = nullptr;
};

// High enough that shots at the figure come down on it at a shallow angle; the plate and the wall
// in the later tests are centred at this same height.
constexpr glm::vec3 kVantage {0.0f, 20.0f, 0.0f};

Bullet& fireAt(TestWorld& world, const glm::vec3& target, bool holdOver = true)
{
    Bullet& bullet = fire(world, kVantage);
    // The hold-over is worked out from the speed and gravity the bullet has now, so changing
    // either after this call would make it miss its aim point.
    const glm::vec3 aim = holdOver ? heldOver(kVantage, target, bullet.Speed, bullet.Gravity)
                                   : glm::normalize(target - kVantage);
    // Must happen before a frame runs, because the bullet flies off the way its object faces when
    // it starts.
    bullet.object().lookAt(kVantage + aim);
    return bullet;
}

// Long enough for a bullet to cross 500 m, even at a tenth of the speed.
void flyOut(TestWorld& world, const Ref<SceneObject>& bullet)
{
    // Stops as soon as the bullet is gone, but also gives up after 600 frames, so a caller that
    // needs the bullet gone has to check the Ref.
    for (int i = 0; i < 600 && bullet; ++i)
        world.frames(1);
}

// One shot at the figure, with the target in the figure's own coordinates. Without holdOver the
// bullet is aimed straight at the target and falls below it.
struct AimCase {
    const char* what;
    glm::vec3 target;
    bool holdOver;
    // The part hit, or null for a miss.
    const char* part;
    int hitPoints;
};

TEST(Bullet, HitsThePartOfAFigure300MetresAwayThatItsArcMeets)
{
    // The torso's lower edge is at 1.33 - 0.325 = 1.005 m and the legs end at 1.0 m, so a shot
    // aimed at 1.2 m without hold-over needs to drop only about 0.2 m to strike the legs. The head
    // reaches 1.78 + 0.12 = 1.9 m, which leaves the shot at 2.2 m clear above it.
    const AimCase cases[] = {
        {"head", {0.0f, 1.78f, 0.0f}, true, "Head", 180},
        {"torso", {0.0f, 1.2f, 0.0f}, true, "Torso", 60},
        {"heart", Figure::kHeart, true, "Heart", DamageManager::kZoneKillDamage},
        {"legs", {0.0f, 0.5f, 0.0f}, true, "Legs", 60},
        {"torso, not held over: the drop takes it to the legs", {0.0f, 1.2f, 0.0f}, false, "Legs",
            60},
        {"over the head", {0.0f, 2.2f, 0.0f}, true, nullptr, 0},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld world;
        Figure figure(world, 300.0f);
        world.frames(1);
        Bullet& bullet = fireAt(world, figure.point(c.target), c.holdOver);
        // Also a template, set before the bullet starts; a copy in the live scene means that the
        // bullet struck something.
        bullet.ParticleHit = &world.scene().createObject("Sparks", &world.scene().templateHolder());
        const Ref<SceneObject> flying(&bullet.object());

        flyOut(world, flying);

        EXPECT_FALSE(flying);
        EXPECT_EQ(figure.hitPointsTaken(), c.hitPoints);
        // Every part is checked, not just the expected one, so a heart shot that also marked the
        // torso behind it would fail.
        for (const char* part : {"Head", "Torso", "Heart", "Legs"})
            EXPECT_EQ(figure.impactOf(part) != nullptr, c.part && std::string(c.part) == part)
                << part;
        EXPECT_EQ(world.scene().findByName("Sparks") != nullptr, c.part != nullptr);
        // A miss has no impact to measure from. The distance is the straight line from the firing
        // point to the impact, not the length of the arc.
        if (const SceneObject* impact = c.part ? figure.impactOf(c.part) : nullptr) {
            EXPECT_NEAR(figure.damage->lastShotDistance(),
                glm::distance(kVantage, impact->position()), 1e-2f);
        }
    }
}

TEST(Bullet, DoesNotPassThroughAThinPlate)
{
    TestWorld world;
    SceneObject& plate = world.scene().createObject("Plate");
    plate.setPosition({0.0f, 20.0f, 437.0f});
    // One centimetre thick. A bullet at 600 m/s covers 10 m in a sixtieth of a second, so testing
    // only its position at each frame would nearly always skip the plate.
    plate.addBehaviour<BoxCollider>().size = {2.0f, 2.0f, 0.01f};
    auto& damage = plate.addBehaviour<DamageManager>();
    plate.addBehaviour<Hit_Body>();
    world.frames(1);
    const Ref<SceneObject> flying(&fireAt(world, plate.position()).object());

    flyOut(world, flying);

    // A Hit_Body hit costs 60, as on the figure's torso, so 40 is what one hit leaves of 100.
    EXPECT_EQ(damage.hp, 40);
}

// Keeps what each bullet that hits it tells it.
class HitRecorder : public HitReceiver {
public:
    static constexpr const char* kClassName = "BulletTestHitRecorder";
    static void reflect(ClassBuilder<HitRecorder>& c) { reflectReceiver(c); }

    // Every call is kept, so the test can tell a single report from a repeated one.
    void OnHit(const BulletHit& hit) override { hits.push_back(hit); }
    std::vector<BulletHit> hits;
};

TEST(Bullet, TellsWhatItHitsWhereTheShotCameFromWhichWayItFlewAndHowHard)
{
    TestWorld world;
    // The class exists only for this test, so it is added to the world's registry before an object
    // is given the behaviour.
    world.registry.add<HitRecorder>();
    SceneObject& wall = world.scene().createObject("Wall");
    wall.setPosition({0.0f, 20.0f, 400.0f});
    // Reaches 5 m below the firing height, which leaves room for the drop of a level shot. Its
    // front face is at 400 - 0.5 = 399.5 m, the z expected of the hit point.
    wall.addBehaviour<BoxCollider>().size = {10.0f, 10.0f, 1.0f};
    auto& recorder = wall.addBehaviour<HitRecorder>();
    world.frames(1);
    Bullet& bullet = fire(world, kVantage);
    // Damage and force get different values, so the report cannot mix them up unnoticed.
    bullet.Damage = 35;
    bullet.HitForce = 250;
    // Copied now, because the bullet is destroyed by its hit and can no longer be read after
    // flyOut.
    const float speed = bullet.Speed;
    const float gravity = bullet.Gravity;
    const Ref<SceneObject> flying(&bullet.object());

    flyOut(world, flying);

    // Exactly one report, and an assertion because front() on an empty vector is undefined.
    ASSERT_EQ(recorder.hits.size(), 1u);
    const BulletHit& hit = recorder.hits.front();
    EXPECT_EQ(hit.ray.object, &wall);
    EXPECT_NEAR(hit.ray.point.z, 399.5f, 1e-3f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(hit.startPoint, kVantage, 1e-6f)));
    EXPECT_EQ(hit.damage, 35);
    EXPECT_EQ(hit.hitForce, 250);
    // Fired level, it comes in falling by the drop of its time of flight.
    const float flight = 399.5f / speed;
    const glm::vec3 falling = glm::normalize(glm::vec3(0.0f, -gravity * flight, speed));
    EXPECT_NEAR(glm::length(hit.direction), 1.0f, 1e-5f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(hit.direction, falling, 5e-4f)));
}

// Counts the bullets it hears of, and notes where each was fired from.
class FiredRecorder : public Behaviour, public BulletListener {
public:
    static constexpr const char* kClassName = "BulletTestFiredRecorder";
    static void reflect(ClassBuilder<FiredRecorder>&) { }

    // Reads StartPoint during the call, so the bullet must have set it before it tells its
    // listeners.
    void bulletFired(Bullet& bullet) override { startPoints.push_back(bullet.StartPoint); }
    std::vector<glm::vec3> startPoints;
};

TEST(Bullet, EveryListenerOnAnActiveObjectHearsItAsItStarts)
{
    TestWorld world;
    world.registry.add<FiredRecorder>();
    auto listener = [&](const char* name, bool active) -> FiredRecorder& {
        SceneObject& o = world.scene().createObject(name);
        // Switched off before the recorder is added, so that listener is never on an active
        // object.
        o.setActive(active);
        return o.addBehaviour<FiredRecorder>();
    };
    FiredRecorder& first = listener("First", true);
    FiredRecorder& second = listener("Second", true);
    FiredRecorder& off = listener("Off", false);
    world.frames(1);

    fire(world, kVantage);
    EXPECT_TRUE(first.startPoints.empty()) << "not before the bullet starts";
    world.frames(1);
    fire(world, {5.0f, 20.0f, 0.0f});
    // The first frame starts the second bullet; the extra one would show a bullet announcing
    // itself twice.
    world.frames(2);

    // Equal vectors mean that each active listener heard both bullets once, in firing order.
    const std::vector<glm::vec3> fired {kVantage, {5.0f, 20.0f, 0.0f}};
    EXPECT_EQ(first.startPoints, fired);
    EXPECT_EQ(second.startPoints, fired);
    EXPECT_TRUE(off.startPoints.empty());
}

// Hears what the action camera tells the scene.
class CameraPlayListener : public Behaviour {
public:
    static constexpr const char* kClassName = "BulletTestCameraPlayListener";
    static void reflect(ClassBuilder<CameraPlayListener>& c)
    {
        // Registers the method under the name by which the notification centre calls it; the
        // string must match the one given to AddObserver.
        c.op("BulletFireForCameraPlay", &CameraPlayListener::BulletFireForCameraPlay);
    }

    int heard = 0;
    void BulletFireForCameraPlay() { ++heard; }
};

// The last-man action camera, switched on, with its own view camera, and a listener on the bus.
struct BulletTime {
    BulletTime()
    {
        // Comes first because the listener's class has to be known to this world before the
        // behaviour is added below.
        world.registry.add<CameraPlayListener>();
        SceneObject& holder = world.scene().createObject("ActionCamera");
        view = &holder.addBehaviour<ViewCamera>();
        camera = &holder.addBehaviour<ActionCamera>();
        listener = &world.scene().createObject("Listener").addBehaviour<CameraPlayListener>();
        world.center().AddObserver(*listener, "BulletFireForCameraPlay");
        // Lets the camera start before a test fires; after this frame its view is already off.
        world.frames(1);
    }
    float timeScale() { return world.engine->time().timeScale(); }

    TestWorld world;
    ViewCamera* view = nullptr;
    ActionCamera* camera = nullptr;
    CameraPlayListener* listener = nullptr;
};

TEST(ActionCamera, ItsViewIsOffBetweenFollowedShots)
{
    BulletTime b;
    EXPECT_FALSE(b.view->enabled());
    EXPECT_FALSE(b.camera->following());
}

TEST(ActionCamera, AShotThatHitsNothingIsNotFollowed)
{
    BulletTime b;
    fire(b.world);
    // The first frame starts the bullet, the moment at which a shot at a figure would be taken up;
    // the second shows that nothing follows late.
    b.world.frames(2);

    EXPECT_FALSE(b.camera->following());
    EXPECT_FLOAT_EQ(b.timeScale(), 1.0f);
    EXPECT_EQ(b.listener->heard, 0);
}

TEST(ActionCamera, FollowsTheBulletInSlowMotionAndAnnouncesIt)
{
    BulletTime b;
    Bullet& bullet = fire(b.world);
    b.world.frames(1);

    // Called directly because a shot over empty ground is not followed by itself. The bullet has
    // had its first frame by now.
    b.camera->follow(bullet);
    b.world.frames(3);

    EXPECT_TRUE(b.camera->following());
    EXPECT_FLOAT_EQ(b.timeScale(), 0.1f);
    EXPECT_EQ(b.listener->heard, 1);
    EXPECT_TRUE(b.view->enabled());
    const SceneObject& cam = b.camera->object();
    const glm::vec3 toBullet = bullet.object().position() - cam.position();
    // The dot product with the bullet's forward axis is how far the camera trails along the
    // flight: between 1 and 2.1 m.
    EXPECT_LT(glm::dot(toBullet, bullet.object().forward()), 2.1f) << "close behind it";
    EXPECT_GT(glm::dot(toBullet, bullet.object().forward()), 1.0f);
    EXPECT_GT(glm::dot(glm::normalize(toBullet), cam.forward()), 0.9999f) << "looking at it";

    Bullet& second = fire(b.world, {5.0f, 100.0f, 0.0f});
    b.world.frames(1);
    // The first bullet is still being followed, so this call must leave the announcement count as
    // it was.
    b.camera->follow(second);
    EXPECT_EQ(b.listener->heard, 1) << "one followed shot at a time";
}

// A way for a followed shot to end. It is a plain function pointer, so the lambdas capture nothing
// and get the world and the bullet as arguments.
struct EndCase {
    const char* what;
    void (*end)(BulletTime&, Bullet&);
};

TEST(ActionCamera, RestoresTheTimeScaleHoweverTheFollowedShotEnds)
{
    const EndCase cases[] = {
        {"the bullet is destroyed (a hit)",
            [](BulletTime&, Bullet& bullet) { bullet.object().destroy(); }},
        {"its lifetime runs out",
            [](BulletTime& b, Bullet&) {
                // 0.3 s of game time at a tenth of the speed.
                b.world.seconds(3.2f);
            }},
        {"the camera is switched off",
            [](BulletTime& b, Bullet&) { b.camera->object().setActive(false); }},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        BulletTime b;
        Bullet& bullet = fire(b.world);
        // Short enough for the lifetime case: 3.2 s at a tenth of the speed is 0.32 s of game
        // time, just past this.
        bullet.LifeTime = 0.3f;
        b.world.frames(1);
        b.camera->follow(bullet);
        ASSERT_FLOAT_EQ(b.timeScale(), 0.1f);

        c.end(b, bullet);
        // The state is checked only after one more frame, which gives the camera time to notice
        // that the shot has ended.
        b.world.frames(1);

        EXPECT_FALSE(b.camera->following());
        EXPECT_FLOAT_EQ(b.timeScale(), 1.0f);
        EXPECT_FALSE(b.view->enabled());
    }
}

TEST(ActionCamera, AShotAtAFigureIsFollowedInSlowMotionUntilItHits)
{
    BulletTime b;
    Figure figure(b.world, 300.0f);
    b.world.frames(1);
    // Nothing calls follow here: the camera has to take up the shot by itself when the bullet
    // starts, because its arc meets the figure.
    const Ref<SceneObject> flying(&fireAt(b.world, figure.point({0.0f, 1.78f, 0.0f})).object());
    b.world.frames(1);

    EXPECT_TRUE(b.camera->following());
    EXPECT_FLOAT_EQ(b.timeScale(), 0.1f);
    EXPECT_EQ(b.listener->heard, 1);

    flyOut(b.world, flying);

    EXPECT_EQ(figure.hitPointsTaken(), 180);
    EXPECT_FALSE(b.camera->following());
    EXPECT_FLOAT_EQ(b.timeScale(), 1.0f);
    // Still one: the end of the shot is not announced.
    EXPECT_EQ(b.listener->heard, 1);
}

TEST(ActionCamera, NoBulletTimeForAShotAtSceneryOrWhileTheCameraIsOff)
{
    for (const bool cameraOn : {true, false}) {
        SCOPED_TRACE(cameraOn ? "a wall without hit zones in the way" : "camera switched off");
        BulletTime b;
        Figure figure(b.world, 300.0f);
        b.camera->object().setActive(cameraOn);
        if (cameraOn) {
            SceneObject& wall = b.world.scene().createObject("Wall");
            // Stands 10 m in front of the figure and covers heights 0 to 4 m. The shot at the head
            // passes there at roughly 2.4 m, so the wall stops it.
            wall.setPosition({0.0f, 2.0f, 290.0f});
            wall.addBehaviour<BoxCollider>().size = {10.0f, 4.0f, 0.3f};
        }
        b.world.frames(1);
        const Ref<SceneObject> flying(&fireAt(b.world, figure.point({0.0f, 1.78f, 0.0f})).object());
        b.world.frames(1);

        EXPECT_FALSE(b.camera->following());
        EXPECT_FLOAT_EQ(b.timeScale(), 1.0f);
        flyOut(b.world, flying);
        // With the camera off there is no wall, so the shot does its full head damage, only
        // without slow motion.
        EXPECT_EQ(figure.hitPointsTaken(), cameraOn ? 0 : 180);
        EXPECT_EQ(b.listener->heard, 0);
    }
}

TEST(ActionCamera, APauseHoldsBulletTimeAndTheResumeGoesOnWithIt)
{
    struct Case {
        const char* what;
        // The bullet starts (and bullet time with it) only in the first paused frame.
        bool startsPaused;
        bool cameraOffWhilePaused;
        // The time scale expected right after play(): slow motion again if the shot is still
        // followed, normal speed if the camera was switched off in the meantime.
        float scaleOnResume;
    };
    const Case cases[] = {
        {"paused during the followed shot", false, false, 0.1f},
        {"fired in the frame before the pause", true, false, 0.1f},
        {"the camera switched off while paused", false, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BulletTime b;
        GameController& mission
            = b.world.scene().createObject("GameController").addBehaviour<GameController>();
        Figure figure(b.world, 300.0f);
        b.world.frames(2);
        Bullet& bullet = fireAt(b.world, figure.point({0.0f, 1.78f, 0.0f}));
        const Ref<SceneObject> flying(&bullet.object());
        if (!c.startsPaused) {
            b.world.frames(1);
            ASSERT_FLOAT_EQ(b.timeScale(), 0.1f);
        }

        // When startsPaused is set, no frame has run since the shot, so the bullet starts and the
        // camera takes it up while time is stopped. That must not set time moving again.
        mission.pauseGame();
        b.world.frames(1);
        EXPECT_TRUE(b.camera->following());
        if (c.cameraOffWhilePaused)
            b.camera->object().setActive(false);
        // Taken after the first paused frame, so in every case the bullet has already started and
        // any later movement is a failure.
        const glm::vec3 at = flying->position();
        const double now = b.world.engine->time().time();
        b.world.frames(120);
        EXPECT_FLOAT_EQ(b.timeScale(), 0.0f);
        // Compared exactly, since a stopped clock adds nothing at all over the 120 frames.
        EXPECT_EQ(b.world.engine->time().time(), now);
        ASSERT_TRUE(flying) << "a paused bullet neither flies nor hits";
        EXPECT_EQ(flying->position(), at);
        EXPECT_EQ(figure.hitPointsTaken(), 0);

        mission.play();
        // Checked before another frame runs, so play() itself must bring back the right scale and
        // not just 1.
        EXPECT_FLOAT_EQ(b.timeScale(), c.scaleOnResume);
        flyOut(b.world, flying);
        EXPECT_EQ(figure.hitPointsTaken(), 180);
        EXPECT_FLOAT_EQ(b.timeScale(), 1.0f) << "bullet time ends at the hit";
    }
}

} // namespace
