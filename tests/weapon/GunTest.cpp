/*
 * Takes a single rifle through firing, working the bolt, reloading, zooming and being put away,
 * and checks what the rest of the scene notices. The Rifle fixture builds the player, the view
 * camera and the weapon model; tests then pull the trigger, step frames and read the Gun's public
 * fields, which they also write to begin in a chosen state. A bolt-action rifle goes from Ready
 * through Cooldown and Bolting back to Ready, and a spent one through a reload request and
 * Reloading. Much depends on whether a frame runs between a write and a check, because some
 * effects happen inside a call and others in the frame update.
 */
#include "TestWorld.h"

#include "core/DamageManager.h"
#include "core/HitZone.h"
#include "core/ShotLog.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "weapon/ActionCamera.h"
#include "weapon/Bullet.h"
#include "weapon/FPSController.h"
#include "weapon/Gun.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

// A rifle as the rack holds it: the weapon model under the player, with its clip player, its
// audio source and its moving parts, and the player's view camera assigned. The player object
// carries the view controller when the test needs one.
struct Rifle {
    // The members below are built in this order and each uses earlier ones: the camera and the
    // model need the player, and the clip player, sound and gun need the model.
    TestWorld w;
    SceneObject& player;
    ViewCamera& camera;
    // Null unless the fixture was built with withView, so only tests that pass true may use it.
    FPSController* view;
    SceneObject& model;
    ClipPlayer& clips;
    AudioEmitter& sound;
    Gun& gun;

    explicit Rifle(bool withView = false)
        : player(w.scene().createObject("Player"))
        , camera(w.scene().createObject("FPSCamera", &player).addBehaviour<ViewCamera>())
        , view(withView ? &player.addBehaviour<FPSController>() : nullptr)
        , model(w.scene().createObject("Rifle", &player))
        , clips(model.addBehaviour<ClipPlayer>())
        , sound(model.addBehaviour<AudioEmitter>())
        , gun(model.addBehaviour<Gun>())
    {
        // Set before any frame runs, because the rifle remembers this value and gives it back when
        // it is put away.
        camera.fieldOfView = 60.0f;
        clips.clipSet = "rifle";
        w.scene().createObject("Bolt", &model);
        w.scene().createObject("Magazine", &model);
        gun.NormalCamera = &camera;
        gun.SoundGunFire = SoundClip {"rifle shot"};
        // Unzoomed, as the input mapping leaves it with the zoom slider at 0.
        gun.ZoomValue = 1.0f;
        // Past the fire rate measured from the clock's start.
        w.seconds(0.5f);
    }

    // One trigger pull; true when it fired.
    bool pull()
    {
        // A shot stamps timefire with the game time and a refused pull leaves it alone, so a
        // changed stamp means it fired. The clock must have moved since the previous shot for this
        // to show.
        const double before = gun.timefire;
        gun.Shoot();
        return gun.timefire != before;
    }

    // Runs frames until `done` holds, for at most `seconds`; false when it never did.
    bool runUntil(const std::function<bool()>& done, float seconds)
    {
        // Counts 60 frames to a second, so 2 seconds allow 120 frames. The condition is tried
        // before each frame, and one that already holds costs no game time.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done())
                return true;
            w.frames(1);
        }
        // The last frame may have brought the condition about, so it is tried once more.
        return done();
    }

    // Fires whenever the rifle is ready, until it asks for a reload; the number of shots.
    int fireMagazine()
    {
        int shots = 0;
        runUntil(
            [&] {
                // The pull comes last in the condition, so the trigger is touched only when the
                // rifle is ready with a cartridge in the chamber. The predicate thus has a side
                // effect, at most one shot each time runUntil tries it.
                if (gun.gunState == Gun::Ready && gun.AmmoIn >= 1 && pull()) {
                    ++shots;
                    // Noted straight after the pull, before a frame can move the rifle on to
                    // another state.
                    stateAfterLastShot = gun.gunState;
                }
                return gun.gunState == Gun::ReloadRequested || gun.gunState == Gun::Reloading;
            },
            120.0f);
        return shots;
    }
    int stateAfterLastShot = Gun::Ready;

    SceneObject& templateObject(const std::string& name)
    {
        // Templates live under the template holder and not at the scene's root, so count() sees
        // the spawned copies and not the original.
        return w.scene().createObject(name, &w.scene().templateHolder());
    }

    // Real bullets for the rifle: copies of "Round".
    void loadBullets()
    {
        SceneObject& round = templateObject("Round");
        round.addBehaviour<Bullet>();
        gun.Bullets = &round;
    }

    // A wall across the line of fire (down +Z from the view), for a bullet to land on. One that
    // can be hurt is a shot the bullet-time camera follows.
    SceneObject& wallAt(float metres, bool hurts = false)
    {
        SceneObject& wall = w.scene().createObject("Wall");
        wall.setPosition({0.0f, 0.0f, metres});
        // The box is 1 m thick and centred on the given distance, so the near face is half a metre
        // closer: a wall at 50 m is hit at 49.5 m.
        wall.addBehaviour<BoxCollider>().size = {20.0f, 20.0f, 1.0f};
        if (hurts) {
            wall.addBehaviour<DamageManager>().hp = 100000;
            wall.addBehaviour<Hit_Body>();
        }
        return wall;
    }

    void switchOnBulletTime()
    {
        w.scene().createObject("ActionCamera").addBehaviour<ActionCamera>();
    }

    int count(const std::string& name)
    {
        int n = 0;
        for (size_t i = 0; i < w.scene().rootCount(); ++i)
            n += w.scene().rootObject(i).name() == name && !w.scene().rootObject(i).destroyed();
        return n;
    }
};

// Counts the announcements that reach a listener on the default notification center.
struct Listener {
    // Has to exist before the pull it is meant to hear, and must not outlive the world it refers
    // to.
    explicit Listener(TestWorld& world)
        : w(world)
    {
        Probe& probe = w.probe(w.scene().createObject("Listener"));
        w.center().AddObserver(probe, "OnBulletFire");
    }
    int heard() const
    {
        return static_cast<int>(
            std::count(w.journal.begin(), w.journal.end(), "Listener:OnBulletFire"));
    }
    TestWorld& w;
};

TEST(Gun, FromTheDefaultsFiresThirtyOneShotsThenThirtyAMagazine)
{
    Rifle r;
    // One cartridge starts in the chamber and 30 in the magazine, which makes 31 shots before the
    // reload.
    EXPECT_EQ(r.fireMagazine(), 31);
    EXPECT_EQ(r.stateAfterLastShot, Gun::ReloadRequested)
        << "the last cartridge goes straight to reloading";

    // The reload ends with a full magazine and an empty chamber. The rifle is briefly Ready in
    // that condition, and only then does the bolt take a cartridge: 30 becomes 29 + 1, hence 30
    // shots this time.
    ASSERT_TRUE(r.runUntil([&] { return r.gun.gunState == Gun::Ready; }, 10.0f));
    EXPECT_EQ(r.gun.Clip, 30);
    EXPECT_EQ(r.gun.AmmoIn, 0);
    EXPECT_EQ(r.gun.AmmoPack, 90) << "an endless reserve is never drawn on";

    ASSERT_TRUE(r.runUntil([&] { return r.gun.AmmoIn == 1; }, 10.0f));
    EXPECT_EQ(r.gun.Clip, 29) << "the bolt chambers one of them";
    EXPECT_EQ(r.fireMagazine(), 30);
}

// When the scene hears a pull: in the frame that reaches 0.3 s of game time after it, in the
// frame its bullet lands, in the frame that reaches 1 s after it, or never.
enum class Heard { AtPointThree, WhenItLands, AtOneSecond, Never };

struct PullCase {
    const char* when;
    // Metres to a wall in the line of fire; 0 for none.
    float wall;
    bool bulletTime;
    // Run after the scene has settled and immediately before the pull, so no frame comes between
    // the state it sets and the trigger.
    std::function<void(Rifle&)> setUp;
    bool fires;
    Heard heard;
};

// How one pull went, frame by frame from the pull.
struct PullHeard {
    double pulledAt = 0.0;
    // The game time before and at the frame it was first heard in.
    double before = -1.0;
    double at = -1.0;
    int frame = -1;
    // The frame the bullet was gone in: it landed (or ran out its life).
    int landedFrame = -1;
    int times = 0;

    // It was heard in the first frame whose clock reached `seconds` after the pull, summed as
    // the delayed calls sum it.
    bool inFrameReaching(float seconds) const
    {
        // The due time must lie after the previous frame's clock and no later than this one's.
        // With a due time of 1.30, a frame from 1.29 to 1.31 qualifies and the one after it does
        // not. If nothing was heard, both times are still -1 and the answer is no.
        const double due = pulledAt + seconds;
        return before < due && due <= at;
    }
};

PullHeard pullAndListen(Rifle& r, Listener& listener)
{
    PullHeard h;
    // Read before the pull, since both delays are measured from this moment.
    h.pulledAt = r.w.engine->time().time();
    r.pull();
    // The reference turns false once the bullet is destroyed, which is how the landing is noticed
    // below.
    const Ref<SceneObject> bullet(r.w.scene().findByName("Round"));
    // Kept separately because the reference is also false when no bullet was ever made; without
    // this, such a pull would seem to land in frame 1.
    const bool spawned = static_cast<bool>(bullet);
    // Long enough for 1 s of game time in bullet time.
    for (int frame = 1; frame <= 700; ++frame) {
        const double before = r.w.engine->time().time();
        r.w.frames(1);
        // Only the first hearing sets the frame and its times; repeats show up in the total taken
        // after the loop.
        if (h.frame < 0 && listener.heard() > 0) {
            h.frame = frame;
            h.before = before;
            h.at = r.w.engine->time().time();
        }
        if (h.landedFrame < 0 && spawned && !bullet)
            h.landedFrame = frame;
    }
    h.times = listener.heard();
    return h;
}

TEST(Gun, EveryPullIsHeardAfterPointThreeSecondsOrWhenItsBulletLandsWithinOneSecond)
{
    const PullCase cases[] = {
        {"ready, a wall 100 m away: it lands before 0.3 s", 100.0f, false, [](Rifle&) {}, true,
            Heard::AtPointThree},
        {"ready, a wall 380 m away: it lands after 0.3 s", 380.0f, false, [](Rifle&) {}, true,
            Heard::WhenItLands},
        {"ready, in bullet time, a wall 380 m away: 1 s is game time", 380.0f, true, [](Rifle&) {},
            true, Heard::WhenItLands},
        {"ready, three bullets a shot, a wall 380 m away", 380.0f, false,
            [](Rifle& r) { r.gun.BulletNum = 3; }, true, Heard::WhenItLands},
        {"ready, nothing in the way", 0.0f, false, [](Rifle&) {}, true, Heard::AtOneSecond},
        {"ready, with no bullet to land", 380.0f, false, [](Rifle& r) { r.gun.Bullets.reset(); },
            true, Heard::AtPointThree},
        {"within the fire rate", 380.0f, false,
            [](Rifle& r) { r.gun.timefire = r.w.engine->time().time() - 0.1; }, false,
            Heard::AtPointThree},
        {"cooling down", 380.0f, false,
            [](Rifle& r) {
                r.gun.gunState = Gun::Cooldown;
                // Stamped with the current time, so the cooldown has only just begun when the
                // trigger is pulled.
                r.gun.cooldowntime = r.w.engine->time().time();
            },
            false, Heard::AtPointThree},
        {"working the bolt", 380.0f, false,
            [](Rifle& r) {
                r.gun.gunState = Gun::Bolting;
                r.gun.AmmoIn = 0;
            },
            false, Heard::AtPointThree},
        {"reloading", 380.0f, false,
            [](Rifle& r) {
                r.gun.Reload();
                // Reload() only leaves a request; the rifle acts on it in the frame that follows.
                r.w.frames(1);
            },
            false, Heard::AtPointThree},
        {"out of cartridges", 380.0f, false,
            [](Rifle& r) {
                r.gun.AmmoIn = 0;
                r.gun.Clip = 0;
            },
            false, Heard::AtPointThree},
        {"put away", 380.0f, false, [](Rifle& r) { r.gun.SetActive(false); }, false, Heard::Never},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.when);
        Rifle r;
        Listener listener(r.w);
        // Loaded before the case's own set-up, because one case takes the bullets away again.
        r.loadBullets();
        if (c.wall > 0.0f)
            r.wallAt(c.wall, c.bulletTime);
        if (c.bulletTime)
            r.switchOnBulletTime();
        // Ray casts see the wall after a physics step.
        r.w.frames(2);
        // Any later frame would let the rifle leave the state that the case has just put it in.
        c.setUp(r);
        // Read after the set-up, because the fire rate case writes this field itself.
        const double timefire = r.gun.timefire;

        const PullHeard h = pullAndListen(r, listener);

        EXPECT_EQ(r.gun.timefire != timefire, c.fires);
        EXPECT_EQ(h.times, c.heard == Heard::Never ? 0 : 1) << "once a pull";
        switch (c.heard) {
        case Heard::AtPointThree:
            EXPECT_TRUE(h.inFrameReaching(Gun::kShotAnnouncementDelay)) << "frame " << h.frame;
            break;
        case Heard::WhenItLands:
            // Being heard in the very frame the bullet went ties the announcement to the landing.
            // The two limits below show that neither the 0.3 s minimum nor the 1 s maximum can
            // have set it off.
            EXPECT_EQ(h.frame, h.landedFrame);
            EXPECT_GT(h.at - h.pulledAt, Gun::kShotAnnouncementDelay);
            EXPECT_LT(h.at - h.pulledAt, Gun::kLatestShotAnnouncement);
            break;
        case Heard::AtOneSecond:
            EXPECT_TRUE(h.inFrameReaching(Gun::kLatestShotAnnouncement)) << "frame " << h.frame;
            break;
        case Heard::Never:
            break;
        }
    }
}

TEST(Gun, OverlappingShotsAreEachHeardAtTheirOwnMoment)
{
    Rifle r;
    Listener listener(r.w);
    r.loadBullets();
    r.wallAt(380.0f);
    // A bolt-action rifle would still be cooling down or working its bolt at the second pull.
    r.gun.SemiAuto = true;
    r.w.frames(2);
    SceneObject& eye = r.camera.object();

    // The first shot goes off to the side and lands nowhere; the second, 0.25 s later, lands on
    // the wall before the first one's second is up.
    eye.setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    const double firstPulled = r.w.engine->time().time();
    ASSERT_TRUE(r.pull());
    // Taken while the first bullet is the only one, so that the search below can tell the second
    // from it.
    const Ref<SceneObject> first(r.w.scene().findByName("Round"));
    r.w.seconds(0.25f);
    eye.setLocalEulerAngles({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(r.pull());
    Ref<SceneObject> second;
    for (size_t i = 0; i < r.w.scene().rootCount(); ++i)
        if (SceneObject& o = r.w.scene().rootObject(i); o.name() == "Round" && !first.refersTo(&o))
            second = &o;
    ASSERT_TRUE(first && second);

    std::vector<int> heardIn;
    int secondLanded = -1;
    int firstsSecondUp = -1;
    // Two seconds of frames, well past the moment when the first shot's second is up.
    for (int frame = 1; frame <= 120; ++frame) {
        // Comparing the count around each frame gives the frame of every announcement. Two in the
        // same frame would make one entry, and the list would then not match.
        const int before = listener.heard();
        r.w.frames(1);
        if (listener.heard() > before)
            heardIn.push_back(frame);
        if (secondLanded < 0 && !second)
            secondLanded = frame;
        if (firstsSecondUp < 0
            && r.w.engine->time().time() >= firstPulled + Gun::kLatestShotAnnouncement)
            firstsSecondUp = frame;
    }
    // The shot fired later is heard first, at its landing; the earlier one follows when its second
    // has run out. The list has room for nothing else, so each is heard once.
    EXPECT_EQ(heardIn, (std::vector<int> {secondLanded, firstsSecondUp}));
    EXPECT_TRUE(first) << "the first is still flying";
}

struct RateCase {
    float interval;
    bool secondFires;
};

TEST(Gun, FiresNoFasterThanItsFireRate)
{
    // The values stay more than one frame, about 0.017 s, away from the 0.2 s limit, so rounding
    // to whole frames cannot tip a case over.
    const RateCase cases[] = {{0.1f, false}, {0.18f, false}, {0.25f, true}, {0.5f, true}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE("second pull after " + std::to_string(c.interval) + " s");
        Rifle r;
        // Semi-automatic: ready again at once, so only the fire rate stands between the shots.
        r.gun.SemiAuto = true;
        r.gun.FireRate = 0.2f;
        ASSERT_TRUE(r.pull());
        r.w.seconds(c.interval);
        EXPECT_EQ(r.pull(), c.secondFires);
    }
}

// The query a player reads before pulling: through whole magazines, their cooldowns, bolts and
// reloads, it says yes exactly when the pull fires, and no for a rifle put away.
TEST(Gun, CanFireSaysWhetherAPullWouldFire)
{
    struct Case {
        const char* name;
        bool semiAuto;
        // Frames between two pulls: every frame pulls within the fire rate too.
        int everyFrames;
    };
    const Case cases[] = {{"bolt action", false, 1}, {"semi-automatic", true, 1},
        {"semi-automatic, a pull every 0.1 s", true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rifle r;
        r.gun.SemiAuto = c.semiAuto;
        // A short magazine fits several rounds of firing and reloading into 12 seconds. A full
        // load gives at most 3 + 1 = 4 shots, so a fifth proves that a reload took place.
        r.gun.Clip = r.gun.ClipSize = 3;
        int fired = 0;
        int refused = 0;
        for (int frame = 0; frame < 60 * 12; ++frame) {
            r.w.frames(1);
            if (frame % c.everyFrames != 0)
                continue;
            // Asked before the pull, which changes the very state the answer depends on.
            const bool expected = r.gun.canFire();
            EXPECT_EQ(r.pull(), expected) << "frame " << frame << ", state " << r.gun.gunState;
            (expected ? fired : refused) += 1;
        }
        // Two magazines and the reload between them, at least.
        EXPECT_GT(fired, 4);
        EXPECT_GT(refused, 0);
        r.gun.SetActive(false);
        // A second's wait lets the fire rate and any cooldown pass, so that being put away is the
        // only reason left to refuse.
        r.w.seconds(1.0f);
        EXPECT_FALSE(r.gun.canFire());
        EXPECT_FALSE(r.pull());
    }
}

struct ZoomCase {
    float zoomValue;
    float fieldOfView;
    bool zooming;
};

TEST(Gun, ZoomValueSetsTheFieldOfViewAndTheLookSensitivity)
{
    // The field of view runs from 1 at zoom value 0 to 40 at 1: a value of 0.5 gives 1 + 0.5 * 39
    // = 20.5, and 0.25 gives 10.75. Values above 1 stay at 40, and the rifle counts as zooming
    // only below 1.
    const ZoomCase cases[] = {{1.0f, 40.0f, false}, {3.0f, 40.0f, false}, {0.0f, 1.0f, true},
        {0.5f, 20.5f, true}, {0.25f, 10.75f, true}};
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE("ZoomValue " + std::to_string(c.zoomValue));
        Rifle r(true);
        r.gun.MouseSensitive = 1.0f;
        r.gun.MouseSensitiveZoom = 0.5f;
        r.gun.ZoomValue = c.zoomValue;
        // The sensitivity follows the zoom of the frame before.
        r.w.frames(2);

        EXPECT_FLOAT_EQ(r.camera.fieldOfView, c.fieldOfView);
        EXPECT_EQ(r.gun.Zooming, c.zooming);
        EXPECT_FLOAT_EQ(r.view->sensitivityXMult, c.zooming ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(r.view->sensitivityYMult, c.zooming ? 0.5f : 1.0f);
        EXPECT_EQ(r.view->Noise, c.zooming) << "the sway starts with the first zoom";
    }
}

TEST(Gun, PuttingTheRifleAwayRestoresTheFieldOfViewAndLowersTheModel)
{
    Rifle r;
    r.gun.ZoomValue = 0.0f;
    r.w.frames(1);
    ASSERT_FLOAT_EQ(r.camera.fieldOfView, 1.0f);

    r.gun.SetActive(false);
    // Restored within the call; a rifle that is put away gets no further frame in which to do it.
    EXPECT_FLOAT_EQ(r.camera.fieldOfView, 60.0f);
    EXPECT_FALSE(r.model.activeSelf());
    EXPECT_FALSE(r.gun.Zooming);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(
        r.model.localPosition(), r.gun.positionTemp - glm::vec3(0, 1, 0), 1e-6f)));
}

TEST(Gun, RisesIntoViewAndSettlesJustAboveItsRestPlace)
{
    Rifle r(true);
    r.model.setLocalPosition({0.2f, -0.2f, 0.4f});
    r.gun.SetActive(false);
    r.w.frames(1);
    // The rest place is written out again after the put-away, so that the rise starts from known
    // figures: 1 below -0.2 is -1.2.
    r.gun.positionTemp = {0.2f, -0.2f, 0.4f};
    r.gun.SetActive(true);
    EXPECT_NEAR(r.model.localPosition().y, -1.2f, 1e-5f) << "it starts out of view";

    // The rise is gradual, so the model gets ample time to settle before its place is compared.
    r.w.seconds(5.0f);
    // At rest the bob's cosine holds it 0.015 above its rest place.
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(r.model.localPosition(), glm::vec3(0.2f, -0.185f, 0.4f), 1e-3f)));
}

struct SoundCase {
    const char* fx;
    bool plays;
};

TEST(Gun, OnlyTheSoundSettingOnePlaysTheShot)
{
    const SoundCase cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"2", false}};
    for (const SoundCase& c : cases) {
        SCOPED_TRACE(std::string("fx ") + (c.fx ? c.fx : "unset"));
        Rifle r;
        // Stored after the rifle has already started and with no frame before the pull, so the
        // setting has to be read when the shot is made. With no case value the key stays unset,
        // which counts as on.
        if (c.fx)
            r.w.store.setInt("fx", std::stoi(c.fx));
        ASSERT_TRUE(r.pull());
        EXPECT_EQ(r.sound.oneShotCount(), c.plays ? 1 : 0);
        if (c.plays) {
            EXPECT_EQ(r.sound.lastOneShot(), SoundClip {"rifle shot"});
        }
    }
}

struct PitchCase {
    float timeScale;
    float pitch;
};

TEST(Gun, SoundsDropInPitchWithSlowMotionButNeverBelowHalf)
{
    // The pitch is the time scale with a floor of 0.5: a scale of 0.2 gives 0.5, while 0.8 stays
    // 0.8.
    const PitchCase cases[] = {{0.2f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {1.0f, 1.0f}};
    for (const PitchCase& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale));
        Rifle r;
        r.w.engine->time().setTimeScale(c.timeScale);
        r.w.frames(1);
        EXPECT_FLOAT_EQ(r.sound.pitch, c.pitch);
    }
}

struct RefillCase {
    bool infinity;
    int pack;
    int clipSize;
    int clipAfter;
    int packAfter;
};

TEST(Gun, AReloadRefillsTheMagazineFromTheReserve)
{
    // The magazine gets the smaller of its size and the reserve, and a limited reserve loses that
    // amount: 90 gives 30 and keeps 60, 20 gives 20 and keeps 0. The 30 cartridges discarded by
    // the request do not go back into the reserve.
    const RefillCase cases[] = {{true, 90, 30, 30, 90}, {false, 90, 30, 30, 60},
        {false, 20, 30, 20, 0}, {false, 5, 5, 5, 0}};
    for (const RefillCase& c : cases) {
        SCOPED_TRACE("reserve " + std::to_string(c.pack) + (c.infinity ? ", endless" : ""));
        Rifle r;
        r.gun.InfinityAmmo = c.infinity;
        r.gun.AmmoPack = c.pack;
        r.gun.ClipSize = c.clipSize;

        r.gun.Reload();
        EXPECT_EQ(r.gun.gunState, Gun::ReloadRequested);
        EXPECT_EQ(r.gun.Clip, 0) << "the magazine is discarded";
        EXPECT_EQ(r.gun.AmmoIn, 0) << "and the chamber too";
        // Stops at the first Ready, before the bolt takes a cartridge out of the new magazine and
        // makes the count one less.
        ASSERT_TRUE(r.runUntil([&] { return r.gun.gunState == Gun::Ready; }, 10.0f));
        EXPECT_EQ(r.gun.Clip, c.clipAfter);
        EXPECT_EQ(r.gun.AmmoPack, c.packAfter);
    }
}

struct BusyCase {
    const char* state;
    int gunState;
};

TEST(Gun, AReloadRequestWhileBusyIsIgnored)
{
    const BusyCase cases[] = {{"cooling down", Gun::Cooldown}, {"working the bolt", Gun::Bolting},
        {"reloading", Gun::Reloading}};
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.state);
        Rifle r;
        r.gun.gunState = c.gunState;
        // No frame runs between setting the state and the checks, so whatever changed would be the
        // request's doing.
        r.gun.Reload();
        EXPECT_EQ(r.gun.gunState, c.gunState);
        EXPECT_EQ(r.gun.Clip, 30);
        EXPECT_EQ(r.gun.AmmoIn, 1);
    }
}

TEST(Gun, WithoutReserveAnEmptyRifleNeverFires)
{
    Rifle r;
    r.gun.InfinityAmmo = false;
    r.gun.AmmoPack = 0;
    // Drops the cartridges the rifle started with; with an empty reserve nothing can replace them.
    r.gun.Reload();
    bool sawReady = false;
    bool sawReload = false;
    for (int i = 0; i < 30; ++i) {
        r.w.frames(1);
        sawReady |= r.gun.gunState == Gun::Ready;
        sawReload |= r.gun.gunState == Gun::ReloadRequested;
        EXPECT_NE(r.gun.gunState, Gun::Reloading);
    }
    EXPECT_TRUE(sawReady && sawReload) << "it goes between ready and the reload request";
    // Pulls in every frame, so the trigger is tried both when the rifle is ready and when it is
    // asking for a reload.
    for (int i = 0; i < 30; ++i) {
        r.w.frames(1);
        EXPECT_FALSE(r.pull());
    }
    EXPECT_EQ(r.gun.Clip, 0);
}

struct SemiCase {
    int clip;
    int clipAfter;
    int stateAfter;
};

TEST(Gun, ASemiAutomaticRifleChambersAtOnceAndKeepsItsChamberWhenEmpty)
{
    // Each shot draws its replacement from the magazine at once: 5 becomes 4. Taking the last one,
    // or finding none, asks for a reload. In the last row nothing is left to draw, yet the chamber
    // still reads 1 after the shot.
    const SemiCase cases[]
        = {{5, 4, Gun::Ready}, {1, 0, Gun::ReloadRequested}, {0, 0, Gun::ReloadRequested}};
    for (const SemiCase& c : cases) {
        SCOPED_TRACE("magazine " + std::to_string(c.clip));
        Rifle r;
        SceneObject& shell = r.templateObject("Shell");
        shell.setLocalScale(glm::vec3(0.02f));
        shell.addBehaviour<BoxCollider>();
        shell.addBehaviour<PhysicsBody>();
        r.gun.Shell = &shell;
        r.gun.ShellSpawn = &r.w.scene().createObject("ShellSpawn", &r.model);
        r.gun.SemiAuto = true;
        r.gun.Clip = c.clip;

        ASSERT_TRUE(r.pull());
        EXPECT_EQ(r.gun.Clip, c.clipAfter);
        EXPECT_EQ(r.gun.AmmoIn, 1);
        EXPECT_EQ(r.gun.gunState, c.stateAfter);
        // No frame has passed since the pull, so the case was ejected by the shot itself and not
        // by a bolt cycle.
        EXPECT_EQ(r.count("Shell"), 1) << "the case flies out with the shot";
    }
}

TEST(Gun, ABoltCycleEjectsOneShellAndChambersTheNextCartridge)
{
    Rifle r;
    SceneObject& shell = r.templateObject("Shell");
    r.gun.Shell = &shell;
    r.gun.ShellSpawn = &r.w.scene().createObject("ShellSpawn", &r.model);
    ASSERT_TRUE(r.pull());
    EXPECT_EQ(r.gun.gunState, Gun::Cooldown);
    EXPECT_EQ(r.gun.AmmoIn, 0);
    EXPECT_EQ(r.count("Shell"), 0) << "a bolt-action rifle keeps its case until the bolt is worked";

    ASSERT_TRUE(r.runUntil([&] { return r.gun.gunState == Gun::Bolting; }, 2.0f));
    // The cartridge leaves the magazine as the bolt starts to move; the chamber is checked when
    // the cycle is over and the rifle is Ready.
    EXPECT_EQ(r.gun.Clip, 29);
    ASSERT_TRUE(r.runUntil([&] { return r.gun.gunState == Gun::Ready; }, 2.0f));
    EXPECT_EQ(r.gun.AmmoIn, 1);
    EXPECT_TRUE(r.gun.boltout);
    EXPECT_EQ(r.count("Shell"), 1);
}

struct KickCase {
    float zoomValue;
    float boltRoll;
    float shellRoll;
};

TEST(Gun, KicksTheViewAndThroughTheScopeRollsTheCameraWithTheBolt)
{
    // Through the scope the camera rolls to 20 as the bolt starts and to -5 once it is out. At
    // zoom value 1 the rifle is not zooming, and both stay 0.
    const KickCase cases[] = {{0.5f, 20.0f, -5.0f}, {1.0f, 0.0f, 0.0f}};
    for (const KickCase& c : cases) {
        SCOPED_TRACE("ZoomValue " + std::to_string(c.zoomValue));
        Rifle r(true);
        r.gun.ZoomValue = c.zoomValue;
        r.gun.KickPower = 12.0f;
        r.gun.Shell = &r.templateObject("Shell");
        r.gun.ShellSpawn = &r.w.scene().createObject("ShellSpawn", &r.model);
        // Lets the rifle take in its zoom value before the shot, since the roll depends on whether
        // it is zooming.
        r.w.frames(1);

        ASSERT_TRUE(r.pull());
        EXPECT_FLOAT_EQ(r.view->stunY, 12.0f);
        ASSERT_TRUE(r.runUntil([&] { return r.gun.gunState == Gun::Bolting; }, 2.0f));
        EXPECT_FLOAT_EQ(r.view->localCameraRotationOffset.z, c.boltRoll);
        ASSERT_TRUE(r.runUntil([&] { return r.gun.boltout; }, 2.0f));
        EXPECT_FLOAT_EQ(r.view->localCameraRotationOffset.z, c.shellRoll);
    }
}

TEST(Gun, SpawnsItsBulletsAtTheViewCentreAlongTheCorrectedAim)
{
    Rifle r;
    // Moved and turned away from the origin, so that a bullet placed or aimed without regard to
    // the camera would be noticed.
    r.camera.object().setLocalPosition({1.0f, 20.0f, -3.0f});
    r.camera.object().setLocalEulerAngles({5.0f, 30.0f, 0.0f});
    SceneObject& round = r.templateObject("Round");
    SceneObject& muzzle = r.w.scene().createObject("Muzzle", &r.model);
    SceneObject& flash = r.templateObject("Flash");
    r.gun.Bullets = &round;
    r.gun.MuzzlePoint = &muzzle;
    r.gun.MuzzleFX = &flash;
    r.gun.BulletNum = 3;
    r.gun.LifeTimeBullet = 1.0f;
    r.gun.Offset = {5.0f, -3.0f};
    // The adjustment adds to the offset already there: (5, -3) and (1, 1) make (6, -2), the
    // figures used in the expected aim below.
    r.gun.OffsetAdjust({1.0f, 1.0f});

    ASSERT_TRUE(r.pull());
    EXPECT_EQ(r.count("Round"), 3);
    EXPECT_EQ(muzzle.childCount(), 3u) << "a flash for every bullet, on the muzzle";
    const SceneObject& eye = r.camera.object();
    // The offset is scaled by 0.001 and added along the world's axes, not the camera's, before the
    // direction is normalised.
    const glm::vec3 aim = glm::normalize(eye.forward() + 0.001f * glm::vec3(6.0f, -2.0f, 0.0f));
    for (size_t i = 0; i < r.w.scene().rootCount(); ++i) {
        const SceneObject& o = r.w.scene().rootObject(i);
        if (o.name() != "Round")
            continue;
        EXPECT_TRUE(glm::all(glm::epsilonEqual(o.position(), eye.position(), 1e-4f)));
        EXPECT_TRUE(glm::all(glm::epsilonEqual(o.forward(), aim, 1e-5f)));
    }

    // The template carries no Bullet behaviour and there is nothing to hit, so the one-second
    // lifetime is what removes the copies.
    r.w.seconds(1.2f);
    EXPECT_EQ(r.count("Round"), 0) << "each bullet goes after its lifetime";
}

struct PullAimCase {
    const char* what;
    glm::vec2 sway;
    float breath;
    float breathTarget;
    float recordedSway;
    bool held;
};

// The shot's record keeps the aim as the trigger was pulled: the sway that reached it, and
// whether the breath was held.
TEST(Gun, EachShotRecordsTheSwayAndTheBreathOfItsPull)
{
    // The recorded sway is the length of the sway times the breath value: (0.03, 0.04) has length
    // 0.05, and half calmed it is 0.025. Whether the breath is held follows the target and not the
    // value, so 0.5 on its way to 0 counts as held.
    const PullAimCase cases[] = {
        {"breathing", {0.03f, 0.04f}, 1.0f, 1.0f, 0.05f, false},
        {"the breath held, half calmed", {0.03f, 0.04f}, 0.5f, 0.0f, 0.025f, true},
        {"still", {0.0f, 0.0f}, 1.0f, 1.0f, 0.0f, false},
    };
    for (const PullAimCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rifle r(true);
        r.loadBullets();
        r.wallAt(50.0f);
        // Written right before the pull with no frame between, so the view controller cannot move
        // the values first.
        r.view->noisedeltaX = c.sway.x;
        r.view->noisedeltaY = c.sway.y;
        r.view->breathHolderVal = c.breath;
        r.view->breathHolderValtarget = c.breathTarget;
        ASSERT_TRUE(r.pull());
        // Gives the bullet time to reach the wall, as the range in the record comes from the hit.
        r.w.seconds(0.5f);

        const std::vector<Shot>& shots = ShotLog::of(r.w.scene()).shots;
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots[0].sway, c.recordedSway, 1e-6f);
        EXPECT_EQ(shots[0].breathHeld, c.held);
        EXPECT_NEAR(shots[0].range, 49.5f, 0.01f) << "on the wall's near face";
    }
}

TEST(Gun, WithoutABulletTemplateAShotSpawnsNothingYetCounts)
{
    Rifle r;
    SceneObject& muzzle = r.w.scene().createObject("Muzzle", &r.model);
    r.gun.MuzzlePoint = &muzzle;
    r.gun.MuzzleFX = &r.templateObject("Flash");
    ASSERT_TRUE(r.pull());
    // The flash goes with a bullet, so without a template the muzzle stays bare although the
    // cartridge is spent.
    EXPECT_EQ(muzzle.childCount(), 0u);
    EXPECT_EQ(r.gun.AmmoIn, 0);
}

TEST(Gun, WithoutAViewCameraAShotCountsButLeavesNoBullet)
{
    Rifle r;
    r.gun.NormalCamera.reset();
    r.gun.Bullets = &r.templateObject("Round");
    r.gun.ZoomValue = 0.0f;
    r.w.frames(1);
    // The zoom state follows the zoom value even when there is no camera whose field of view could
    // change.
    EXPECT_TRUE(r.gun.Zooming);
    ASSERT_TRUE(r.pull());
    EXPECT_EQ(r.count("Round"), 0);
    EXPECT_EQ(r.gun.AmmoIn, 0);
}

struct RackRifleCase {
    const char* templateName;
    bool semiAuto;
    int magazine;
    float fovMin;
    int damage;
};

TEST(Gun, TheRiflesOfTheRackAreBuiltAsTheirTableSays)
{
    const RackRifleCase cases[] = {{"rifle_bolt", false, 5, 4.0f, 60},
        {"rifle_semi", true, 10, 2.5f, 80}, {"rifle_heavy", false, 5, 1.0f, 200}};
    for (const RackRifleCase& c : cases) {
        SCOPED_TRACE(c.templateName);
        TestWorld w {LONGSHOT_SCENES_DIR};
        // The scene text is put together around the template's name, so each rifle is loaded under
        // the same player, rack and 60-degree camera.
        w.loadText(std::string(R"({"name": "rack", "objects": [{"name": "Player",
            "components": [{"type": "GunHanddle", "FPScamera": "./FPSCamera"}],
            "children": [{"name": "FPSCamera", "components": [{"type": "ViewCamera", "fieldOfView": 60}]},
                         {"template": ")")
            + c.templateName + R"(", "name": "Rifle"}]}]})");
        // Lets the rack start and take the rifle out, and carries the clock past the fire rate so
        // that the pull below is not refused.
        w.seconds(1.0f);
        SceneObject* model = w.scene().findPath("/Player/Rifle");
        ASSERT_TRUE(model);
        Gun& gun = *model->getBehaviour<Gun>();
        ASSERT_TRUE(model->findChild("Bolt") && model->findChild("Magazine"));
        EXPECT_EQ(gun.SemiAuto, c.semiAuto);
        EXPECT_EQ(gun.ClipSize, c.magazine);
        EXPECT_EQ(gun.Clip, c.magazine);

        // Zoom value 0 is the strongest zoom, so the field of view one frame later is the rifle's
        // own minimum.
        gun.ZoomValue = 0.0f;
        w.frames(1);
        EXPECT_FLOAT_EQ(
            w.scene().findPath("/Player/FPSCamera")->getBehaviour<ViewCamera>()->fieldOfView,
            c.fovMin);

        ASSERT_TRUE(gun.Bullets);
        gun.Shoot();
        // A spawned bullet keeps its template's name, so the copy can be looked up by it right
        // after the shot.
        const SceneObject* bullet = w.scene().findByName(gun.Bullets->name());
        ASSERT_TRUE(bullet && bullet->getBehaviour<Bullet>());
        EXPECT_EQ(bullet->getBehaviour<Bullet>()->Damage, c.damage);
        EXPECT_EQ(model->findChild("Muzzle")->childCount(), 1u) << "a muzzle flash";
        // Read in the same frame as the shot: a bolt-action rifle has not worked its bolt yet, so
        // no shell may exist for it.
        EXPECT_EQ(w.scene().findByName("shell") != nullptr, c.semiAuto)
            << "a semi-automatic ejects at once";
    }
}

} // namespace
