/*
 * Tests the killers, the car that carries them and the on-screen warning in a simulated world
 * advanced by frames or seconds. Square lays out the ground, player, controller and listener and
 * makes killers on demand; Highway adds a car, its route and a killer kept as a template. A shot
 * is announced as "OnBulletFire"; half a second later living killers turn alert, fire tracers and
 * count ShootingTimer down to the player's death. Outcomes reach the listener as notifications,
 * while kills are read from the controller. Tests set the fields of a killer or car before the
 * first frame runs.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/GangstersInACar.h"
#include "characters/KillerWarning.h"
#include "characters/killerScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/animation/StateAnimator.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Overlay.h"

#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace {

// Hears what the killers and the car tell the mission, in the order they tell it.
class OutcomeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "KillerScriptTestListener";
    static void reflect(ClassBuilder<OutcomeListener>& c)
    {
        // The op names are the notification names Square subscribes to, so a new outcome needs an
        // entry in both places.
        c.op("OnDiePlayer", &OutcomeListener::OnDiePlayer)
            .op("youkilled", &OutcomeListener::youkilled)
            .op("heartMissed", &OutcomeListener::heartMissed)
            .op("escaped", &OutcomeListener::escaped);
    }

    std::vector<std::string> heard;

    void OnDiePlayer() { heard.push_back("OnDiePlayer"); }
    void youkilled() { heard.push_back("youkilled"); }
    void heartMissed() { heard.push_back("heartMissed"); }
    void escaped() { heard.push_back("escaped"); }
};

// Open ground with the player 100 m down -z, the mission controller and a listener; killers
// are made on it at the origin, facing +z, with the parts they rely on.
struct Square {
    // The player stands 20 m up as well as 100 m off, so a killer has to pitch as well as turn to
    // aim at him.
    Square()
    {
        world.registry.add<OutcomeListener>();
        Scene& scene = world.scene();
        SceneObject& ground = scene.createObject("Ground");
        ground.setLocalScale({400, 1, 400});
        ground.addBehaviour<MeshRenderer>().mesh = "plane";
        ground.addBehaviour<MeshCollider>();
        SceneObject& player = scene.createObject("Player");
        player.setTag("Player");
        player.setPosition({0, 20, -100});
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        // On an object of its own: the controller's subscriptions would call it a second time.
        listener = &scene.createObject("Listener").addBehaviour<OutcomeListener>();
        for (const char* name : {"OnDiePlayer", "youkilled", "heartMissed", "escaped"})
            world.center().AddObserver(*listener, name);
    }

    // Makes a killer at a world position, with the components he relies on added ahead of the
    // script. Without a parent he is created directly in the scene; Highway passes the template
    // holder instead. The counter in made gives each killer of a world a name of his own.
    killerScript& killer(const glm::vec3& at = {0, 0.01f, 0}, SceneObject* parent = nullptr)
    {
        SceneObject& o = world.scene().createObject("Killer" + std::to_string(++made), parent);
        o.setPosition(at);
        o.addBehaviour<CharacterMover>();
        o.addBehaviour<StateAnimator>();
        o.addBehaviour<AudioEmitter>().clip = SoundClip {"distant shot"};
        o.addBehaviour<DamageManager>();
        killerScript& k = o.addBehaviour<killerScript>();
        // A child of the killer, so it turns and pitches with him; it starts 1.4 m above his
        // position.
        SceneObject& tip = world.scene().createObject("GunTip", &o);
        tip.setPosition(at + glm::vec3(0.0f, 1.4f, 0.0f));
        k.myGunTip = Ref<SceneObject>(&tip);
        return k;
    }

    // A patrol path of points this far along +z.
    SceneObject& path(std::initializer_list<float> distances)
    {
        SceneObject& parent = world.scene().createObject("Path");
        int i = 0;
        // Points are named by their index, "0", "1" and so on. walked() writes these names out, so
        // its expected strings depend on them.
        for (float z : distances)
            world.scene().createObject(std::to_string(i++), &parent).setPosition({0, 0, z});
        return parent;
    }

    void shoot() { world.center().PostNotification(nullptr, "OnBulletFire"); }
    // Counts the lines alive at this moment, not those fired so far: a tracer is gone after 0.1 s.
    size_t tracers() { return world.scene().lines().lines().size(); }

    TestWorld world;
    GameController* controller = nullptr;
    OutcomeListener* listener = nullptr;
    int made = 0;
};

// The killer must have a StateAnimator, as the pointer is used unchecked.
bool animated(const killerScript& k, const char* parameter)
{
    return k.object().getBehaviour<StateAnimator>()->getBool(parameter);
}

TEST(killerScript, AShotAlertsHimHalfASecondLaterAndHeFiresBurstsUntilTheCountdownKillsThePlayer)
{
    Square s;
    killerScript& k = s.killer();
    k.ShootingTimer = 3.0f;
    s.world.frames(1);
    EXPECT_EQ(k.state, killerScript::STATE_NORMAL);
    // The test never sets Player: the killer has found the tagged object himself by the end of the
    // first frame.
    EXPECT_EQ(k.Player.get(), s.world.scene().findWithTag("Player"));

    s.shoot();
    s.world.seconds(0.45f);
    EXPECT_EQ(k.state, killerScript::STATE_NORMAL) << "not before half a second";
    s.world.seconds(0.1f);
    EXPECT_EQ(k.state, killerScript::STATE_ALERT);
    EXPECT_EQ(s.tracers(), 0u) << "his first shot comes 0.2 s after the alert";
    s.world.seconds(0.22f);
    ASSERT_EQ(s.tracers(), 1u);
    const LineList::Line tracer = s.world.scene().lines().lines().front();
    EXPECT_LT(glm::distance(tracer.from, k.myGunTip->position()), 0.3f)
        << "from his gun's tip, which has pitched up with him since";
    // The shot may miss the player's position, but by no more than the diagonal of a cube with 1 m
    // sides, about 1.73 m.
    EXPECT_LE(glm::distance(tracer.to, k.Player->position()), std::sqrt(3.0f));
    EXPECT_EQ(tracer.color, killerScript::kTracerColor);
    EXPECT_TRUE(animated(k, "firing"));
    EXPECT_TRUE(k.object().getBehaviour<AudioEmitter>()->isPlaying());
    s.world.seconds(0.15f);
    EXPECT_EQ(s.tracers(), 0u) << "a tracer lasts 0.1 s";

    EXPECT_TRUE(s.listener->heard.empty());
    s.world.seconds(2.7f);
    EXPECT_EQ(s.listener->heard, (std::vector<std::string> {"OnDiePlayer", "youkilled"}));
    // The alert ends with the countdown while the firing flag stays on, so the state alone does
    // not tell whether he is shooting.
    EXPECT_EQ(k.state, killerScript::STATE_NORMAL);
    EXPECT_TRUE(animated(k, "firing")) << "he goes on firing";
    // He stands practically at the origin, so the player's position also serves as the direction
    // to him.
    EXPECT_GT(glm::dot(k.object().forward(), glm::normalize(k.Player->position())), 0.99f)
        << "he has turned and pitched toward the player";
}

TEST(killerScript, ShotsDuringTheAlertDoNotRestartTheCountdown)
{
    Square s;
    killerScript& k = s.killer();
    k.ShootingTimer = 2.0f;
    s.world.frames(1);
    s.shoot();
    // The alert came at 0.5 s, so 1 s of the 2 s countdown is used up.
    s.world.seconds(1.5f);
    ASSERT_EQ(k.state, killerScript::STATE_ALERT);
    // ShootingTimer is both the setting and the running countdown: once he is alert it holds the
    // time left.
    const float left = k.ShootingTimer;
    EXPECT_NEAR(left, 1.0f, 0.05f);
    s.shoot();
    // Longer than the half second after which the second shot would raise an alert of its own, so
    // a restart would show in the timer.
    s.world.seconds(0.6f);
    EXPECT_NEAR(k.ShootingTimer, left - 0.6f, 0.05f);
    // The clock is now at 2.6 s, just past the 0.5 + 2.0 = 2.5 s at which the first countdown
    // ends.
    s.world.seconds(0.5f);
    EXPECT_EQ(s.listener->heard, (std::vector<std::string> {"OnDiePlayer", "youkilled"}))
        << "2 s after the first alert";
}

TEST(killerScript, AKillerKilledBeforeHisAlertNeverFires)
{
    Square s;
    killerScript& k = s.killer();
    s.world.frames(1);
    s.shoot();
    // Stops inside the half second, so the blow falls while his alert is still pending.
    s.world.seconds(0.3f);
    k.object().getBehaviour<DamageManager>()->ApplyDamage(150, {}, 100.0f, 0);
    EXPECT_EQ(k.state, killerScript::STATE_DIE);
    EXPECT_TRUE(animated(k, "die"));
    EXPECT_FALSE(k.object().getBehaviour<CharacterMover>()->colliderEnabled());
    EXPECT_EQ(s.controller->criminalsKilled, 1);
    // With a second shot announced, neither the pending alert nor a new one may rouse him.
    s.shoot();
    bool fired = false;
    // Looks at each frame of the 12 s, because a tracer lasts only 0.1 s and a single look at the
    // end would miss it.
    for (int i = 0; i < 12 * 60; ++i) {
        s.world.frames(1);
        fired = fired || s.tracers() > 0;
    }
    EXPECT_EQ(k.state, killerScript::STATE_DIE);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(s.listener->heard.empty());
}

TEST(killerScript, AHeartShotKillerDiesOnlyOfAHeartHit)
{
    struct Case {
        const char* what;
        int damage;
        int state;
        int kills;
        std::vector<std::string> heard;
    };
    // The two blows differ only in their amount. 150 kills an ordinary killer, but here it is
    // reported as a missed heart; kZoneKillDamage is the amount that counts as a heart hit.
    const Case cases[] = {
        {"a lethal body hit", 150, killerScript::STATE_NORMAL, 0, {"heartMissed"}},
        {"a heart hit", DamageManager::kZoneKillDamage, killerScript::STATE_DIE, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Square s;
        killerScript& k = s.killer();
        k.isHeartShoot = true;
        s.world.frames(1);
        k.object().getBehaviour<DamageManager>()->ApplyDamage(c.damage, {}, 100.0f, 0);
        EXPECT_EQ(k.state, c.state);
        EXPECT_EQ(s.controller->criminalsKilled, c.kills);
        EXPECT_EQ(s.listener->heard, c.heard);
    }
}

TEST(killerScript, AStandingKillerTurnsWhenAlertedAndOtherwiseNeverMoves)
{
    Square s;
    killerScript& k = s.killer({5, 0.01f, 0});
    s.world.seconds(2.0f);
    EXPECT_EQ(k.object().position(), glm::vec3(5, 0.01f, 0));
    EXPECT_FALSE(animated(k, "walk"));
    s.shoot();
    // The alert takes the first half second, which leaves him 1.5 s to turn from +z to -z.
    s.world.seconds(2.0f);
    EXPECT_EQ(k.object().position(), glm::vec3(5, 0.01f, 0));
    // The player lies 5 m to the side, 20 m up and 100 m off, a distance of about 102 m, so facing
    // him exactly gives z = -100 / 102, about -0.98. The bound leaves a margin for a turn not
    // quite finished.
    EXPECT_LT(k.object().forward().z, -0.9f) << "he faces the player, down -z";
}

// The points of a patrol in the order he walks them: the point he heads for after each
// arrival, and "P@i" where a pause starts, i the point he stands on.
std::string walked(Square& s, killerScript& k, float seconds)
{
    // The path must be set and have at least one point, since nearest() starts from child 0.
    const SceneObject& points = *k.path;
    // Index of the point closest to him, a tie going to the lower one. heading() would not do
    // here: it tells where he is going, not where he stands.
    const auto nearest = [&] {
        size_t best = 0;
        for (size_t i = 1; i < points.childCount(); ++i)
            if (glm::distance(points.child(i).position(), k.object().position())
                < glm::distance(points.child(best).position(), k.object().position()))
                best = i;
        return std::to_string(best);
    };
    std::string out;
    // Lets him choose his first point. That choice is not written out, so a patrol of several
    // points begins with "1", the point he heads for after reaching "0".
    s.world.frames(1);
    const SceneObject* heading = k.heading();
    bool pausing = false;
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
        s.world.frames(1);
        // Writes only the frame in which a pause begins, so one pause gives one entry however long
        // it lasts, and "P@1 P@1" means two pauses. It comes before the check of the heading, so a
        // pause that starts in the same frame as a new heading is written first.
        if (k.pauseLeft() > 0.0f && !pausing)
            out += " P@" + nearest();
        pausing = k.pauseLeft() > 0.0f;
        // The objects are compared, so a patrol with a single point writes no names, only its
        // pauses.
        if (k.heading() != heading)
            out += " " + k.heading()->name();
        heading = k.heading();
    }
    // Each entry was added with a space in front, and the first space is cut off here.
    return out.empty() ? out : out.substr(1);
}

TEST(killerScript, PatrolsWalkTheirPointsInOrderAndPauseAtTheEnds)
{
    struct Case {
        const char* what;
        bool looping;
        std::initializer_list<float> points;
        float seconds;
        const char* walked;
    };
    // Points 4 m apart, walked at 5 m/s; pauses of 1 s.
    const Case cases[] = {
        {"looping, one point", true, {4}, 4.5f, "P@0 P@0 P@0 P@0"},
        {"looping, two points", true, {4, 8}, 6.0f, "1 P@1 0 1 P@1 0 1"},
        {"looping, three points", true, {4, 8, 12}, 7.5f, "1 2 P@2 0 1 2 P@2 0"},
        {"to and fro, one point", false, {4}, 4.5f, "P@0 P@0 P@0 P@0"},
        {"to and fro, two points", false, {4, 8}, 6.5f, "1 P@1 P@1 0 1 P@1 P@1 0"},
        {"to and fro, three points", false, {4, 8, 12}, 8.0f, "1 2 P@2 1 P@1 0 1 2 P@2"},
    };
    // Traced for three looping points: 4 m take 0.8 s, so he reaches point 0 at 0.8 s, 1 at 1.6 s
    // and 2 at 2.4 s. He pauses until 3.4 s, walks the 8 m back to point 0 by 5.0 s and stands on
    // point 2 again at 6.6 s. The run ends at 7.5 s, before that pause is over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Square s;
        killerScript& k = s.killer();
        k.isMoving = true;
        k.isLoopingOrTooFro = c.looping;
        k.path = Ref<SceneObject>(&s.path(c.points));
        k.waitTimer = 1.0f;
        EXPECT_EQ(walked(s, k, c.seconds), c.walked);
        EXPECT_EQ(k.state, killerScript::STATE_NORMAL);
    }
}

TEST(killerScript, PatrolPointsAreBroughtToHisHeight)
{
    Square s;
    killerScript& k = s.killer({0, 3, 0});
    k.isMoving = true;
    k.path = Ref<SceneObject>(&s.path({4, 8}));
    // Puts the first point 4 m above him. As his first goal it is brought to his own y of 3, while
    // the second keeps its y of 0.
    k.path->child(0).setPosition({0, 7, 4});
    s.world.frames(1);
    EXPECT_FLOAT_EQ(k.path->child(0).position().y, 3.0f);
    EXPECT_FLOAT_EQ(k.path->child(1).position().y, 0.0f) << "only when it is chosen";
}

// A car on the ground driving down +z to Waypoint1 at 20 m and the escape point at 40 m,
// with two gangster points beside it and a killer kept as the gangsters' template.
struct Highway : Square {
    Highway()
    {
        Scene& scene = world.scene();
        SceneObject& o = scene.createObject("Car");
        o.setPosition({0, 0, 1});
        damage = &o.addBehaviour<DamageManager>();
        // Matches destroy(), which deals exactly this much.
        damage->hp = 300;
        car = &o.addBehaviour<GangstersInACar>();
        SceneObject& first = scene.createObject("Waypoint1");
        first.setPosition({0, 0, 20});
        SceneObject& escape = scene.createObject("Waypoint2");
        escape.setPosition({0, 0, 40});
        car->Waypoint1 = Ref<SceneObject>(&first);
        car->Waypoint2 = Ref<SceneObject>(&escape);
        // Makes three points, while the tests release two gangsters at most, so the third stays
        // free. As children of the car they travel with it.
        for (float x : {-2.0f, 2.0f, 4.0f}) {
            SceneObject& p = scene.createObject("Point", &o);
            p.setPosition({x, 0.01f, 1});
            car->gangsterPoints.emplace_back(&p);
        }
        // Under the template holder he is not among the killers gangsters() finds: a car with
        // nobody in it has to yield an empty list.
        killerScript& gangster = killer({0, 0, 0}, &scene.templateHolder());
        car->GangsterPrefb = Ref<SceneObject>(&gangster.object());
        // Passed on to each released gangster as his ShootingTimer.
        car->ShootingTime = 4.0f;
    }

    // Five blows of 60 use up the 300 hit points, the last one bringing them to 0. No frame runs
    // in between.
    void destroy()
    {
        for (int i = 0; i < 5; ++i)
            damage->ApplyDamage(60, {}, 100.0f, 0);
    }
    std::vector<killerScript*> gangsters()
    {
        return world.scene().findAllBehaviours<killerScript>();
    }

    GangstersInACar* car = nullptr;
    DamageManager* damage = nullptr;
};

TEST(GangstersInACar, ItDrivesToItsWaypointsAndEscapesOnce)
{
    Highway h;
    h.world.frames(1);
    EXPECT_EQ(h.car->wayPoint(), 0);
    // The first leg is 19 m, from z = 1 to 20, and the second 20 m. Each gets 4.5 s, so a car much
    // slower than it is now would fail here.
    h.world.seconds(4.5f);
    EXPECT_EQ(h.car->wayPoint(), 1);
    h.world.seconds(4.5f);
    EXPECT_EQ(h.car->wayPoint(), 2);
    const glm::vec3 stands = h.car->object().position();
    // Two further seconds would show a second escape or any movement past the end of the route.
    h.world.seconds(2.0f);
    EXPECT_EQ(h.listener->heard, std::vector<std::string> {"escaped"});
    EXPECT_EQ(h.car->object().position(), stands);
}

TEST(GangstersInACar, DestroyedItStandsAndReleasesItsGangstersWhoWaitForTheNextShot)
{
    struct Case {
        const char* what;
        float drive;
        int released;
    };
    const Case cases[] = {
        {"on its way", 2.0f, 2},
        {"after it escaped", 10.0f, 2},
        {"with nobody in it", 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Highway h;
        h.car->numberOfGangstersInCar = c.released;
        h.world.seconds(c.drive);
        // A copy, because a car that has driven for 10 s has already reported its escape. The list
        // must be the same at the end, whether it began empty or not.
        const std::vector<std::string> before = h.listener->heard;
        Probe& ear = h.world.probe(h.world.scene().createObject("Ear"));
        h.world.center().AddObserver(ear, "OnBulletFire");
        // Cleared after the drive, so the count below covers only what the destruction itself
        // causes.
        h.world.journal.clear();
        const glm::vec3 stands = h.car->object().position();
        // The points have moved with the car since the constructor placed them, so their positions
        // are read just before the blows.
        const std::vector<glm::vec3> points {
            h.car->gangsterPoints[0]->position(), h.car->gangsterPoints[1]->position()};
        h.destroy();
        EXPECT_TRUE(h.car->hitted());
        EXPECT_EQ(h.controller->criminalsKilled, 0) << "the car's death is no kill";
        EXPECT_EQ(
            std::count(h.world.journal.begin(), h.world.journal.end(), "Ear:OnBulletFire"), 1);
        const std::vector<killerScript*> made = h.gangsters();
        ASSERT_EQ(made.size(), static_cast<size_t>(c.released));
        // points holds two entries, enough for the largest number released. The comparison relies
        // on the gangsters being listed in the order of their points.
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i]->object().position(), points[i]);
            EXPECT_EQ(made[i]->ShootingTimer, 4.0f);
            EXPECT_FALSE(made[i]->isMoving);
        }
        // Four times the delay of an alert, and shorter than the 4 s countdown: an alert raised by
        // the car's own notification would have begun and still be on.
        h.world.seconds(2.0f);
        EXPECT_EQ(h.car->object().position(), stands);
        for (killerScript* g : made)
            EXPECT_EQ(g->state, killerScript::STATE_NORMAL) << "the car's own shot missed them";
        h.shoot();
        h.world.seconds(0.6f);
        for (killerScript* g : made)
            EXPECT_EQ(g->state, killerScript::STATE_ALERT);
        EXPECT_EQ(h.listener->heard, before) << "a destroyed car never escapes";
    }
}

// The warning on the last frame's overlay: its countdown label, and how many edge pictures.
struct Warning {
    std::string countdown;
    int edges = 0;
};

// Reads what the last frame drew, so after a change a frame must run before the result shows it.
// With no warning up, countdown stays empty and edges 0.
Warning warningShown(TestWorld& w)
{
    Warning shown;
    for (const Overlay::Label& l : w.engine->overlay().labels())
        if (l.text.rfind("UNDER FIRE ", 0) == 0)
            shown.countdown = l.text;
    // Counts only the plain white picture tinted strongly red, which keeps other pictures on the
    // overlay out of the number.
    for (const Overlay::Picture& p : w.engine->overlay().pictures())
        shown.edges += p.image.name == "white" && p.tint.r > 0.5f && p.tint.g < 0.2f ? 1 : 0;
    return shown;
}

TEST(KillerWarning, ShowsTheLeastCountdownOfTheAlertKillersAndAPulsingEdge)
{
    Square s;
    s.world.scene().createObject("Hud").addBehaviour<KillerWarning>();
    killerScript& slow = s.killer({-3, 0.01f, 0});
    killerScript& quick = s.killer({3, 0.01f, 0});
    slow.ShootingTimer = 9.0f;
    quick.ShootingTimer = 5.0f;
    // No shot has been heard, so neither killer is alert and both countdowns stand still at 9 and
    // 5.
    s.world.seconds(1.0f);
    EXPECT_EQ(warningShown(s.world).countdown, "");
    EXPECT_EQ(warningShown(s.world).edges, 0);

    s.shoot();
    s.world.seconds(1.5f);
    // The alert began 0.5 s after the shot, so 1 s has run off both timers: 9 - 1 = 8.0 and 5 - 1
    // = 4.0, and the lesser is shown.
    EXPECT_EQ(warningShown(s.world).countdown, "UNDER FIRE 4.0");
    EXPECT_EQ(warningShown(s.world).edges, 4);
    const KillerWarning& warning = *s.world.scene().findBehaviour<KillerWarning>();
    float least = 1.0f, most = 0.0f;
    // Samples half a second of frames for the faintest and strongest edge; a steady edge would
    // give the same value for both.
    for (int i = 0; i < 30; ++i) {
        s.world.frames(1);
        least = std::min(least, warning.edgeAlpha());
        most = std::max(most, warning.edgeAlpha());
    }
    EXPECT_LT(least, 0.5f * most) << "it pulses";
    EXPECT_GT(least, 0.0f);

    quick.object().getBehaviour<DamageManager>()->ApplyDamage(150, {}, 100.0f, 0);
    s.world.frames(1);
    // Another 31 frames, about 0.52 s, have passed: 9 - 1.52 = 7.48, shown as 7.5. The dead
    // killer's smaller countdown no longer counts.
    EXPECT_EQ(warningShown(s.world).countdown, "UNDER FIRE 7.5") << "the other one's";
    slow.object().getBehaviour<DamageManager>()->ApplyDamage(150, {}, 100.0f, 0);
    s.world.frames(1);
    EXPECT_EQ(warningShown(s.world).countdown, "");
}

} // namespace
