/*
 * Plays keyed clips on scene objects and checks where the joints end up, from sampling a single
 * track up to whole behaviours in a running world. A clip is sampled by time, a ClipMixer weighs
 * the playing clips and writes the joints below a root, and ClipPlayer and StateAnimator drive
 * such mixing from the frame loop. The mixer tests call advance and then pose by hand. The
 * behaviour tests only issue play calls or set parameters and let the world run frames, so most of
 * their checks hold only after a frame has passed. Each test builds its own world, and no pose or
 * clip state carries over from one to the next.
 */
#include "TestWorld.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/animation/StateAnimator.h"

#include <glm/gtx/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The figure template with a ClipPlayer (and whatever else the test adds) on its root.
struct Figure {
    // The components text is a JSON array spliced into the scene text as it stands, so it must be
    // valid JSON by itself. man is looked up after the load, because the load is what creates the
    // object.
    explicit Figure(const std::string& components = R"([{"type": "ClipPlayer"}])")
    {
        w.loadText(R"({"objects": [{"template": "figure", "name": "Man", "components": )"
            + components + "}]}");
        man = w.scene().findPath("/Man");
    }
    // Takes a short joint name and resolves it below this figure, so a second figure in the same
    // scene is not touched. A name missing from the table makes at() throw.
    SceneObject& joint(const std::string& name) { return *man->findPath(path(name)); }
    ClipPlayer& player() { return *man->getBehaviour<ClipPlayer>(); }
    // How far the limb below a joint points forward (+Z of the figure): a hanging limb is at 0.
    float reach(const std::string& name)
    {
        // Turns the straight-down vector by the joint's whole rotation, parents included. For a
        // limb swinging forward or back the result is the sine of its angle: 0.2 is about 12
        // degrees ahead, 0.9 about 64, and a negative value means behind.
        return (joint(name).rotation() * glm::vec3(0, -1, 0)).z;
    }

    static std::string path(const std::string& name)
    {
        static const std::map<std::string, std::string> paths {
            {"Hips", "Hips"},
            {"Torso", "Hips/Torso"},
            {"Head", "Hips/Torso/Head"},
            {"UpperArm_L", "Hips/Torso/UpperArm_L"},
            {"UpperArm_R", "Hips/Torso/UpperArm_R"},
            {"LowerArm_L", "Hips/Torso/UpperArm_L/LowerArm_L"},
            {"UpperLeg_L", "Hips/UpperLeg_L"},
            {"UpperLeg_R", "Hips/UpperLeg_R"},
            {"LowerLeg_L", "Hips/UpperLeg_L/LowerLeg_L"},
        };
        return paths.at(name);
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    // Points into the scene of w, so it holds only while that scene stays loaded.
    SceneObject* man = nullptr;
};

// A rifle model with the moving parts the rifle clips name.
struct Rifle {
    // Built by hand with no rotation set on the parts, which lets degreesFromRest measure them.
    // The object names matter, since clip tracks find their joints by name. The clip set is chosen
    // before a test asks for its first clip.
    Rifle()
    {
        model = &w.scene().createObject("Rifle");
        bolt = &w.scene().createObject("Bolt", model);
        magazine = &w.scene().createObject("Magazine", model);
        player = &model->addBehaviour<ClipPlayer>();
        player->clipSet = "rifle";
    }
    TestWorld w;
    SceneObject* model;
    SceneObject* bolt;
    SceneObject* magazine;
    ClipPlayer* player;
};

// Measures the turn away from no rotation at all, which is the rest pose only for joints that
// start unrotated. A joint with a turned rest pose needs the inverse of its rest rotation applied
// first.
float degreesFromRest(const SceneObject& o)
{
    return glm::degrees(glm::angle(o.localRotation()));
}

// Two constant poses of one joint, a quarter turn apart about Y.
AnimationClip hold(const char* name, float yaw)
{
    // With a single key every time samples to the same pose, and because the clip loops it never
    // runs out during a fade. What a test then sees changing comes from the weights alone.
    AnimationClip c(name, 1.0f, true);
    c.key("J", 0.0f, glm::vec3(0, yaw, 0));
    return c;
}

TEST(AnimationClip, LoopsRunOnToTheirFirstKeyAndOnceClipsHoldTheirEnds)
{
    AnimationClip loop("loop", 2.0f, true);
    // The later key is added first: sampling must not depend on the order in which keys were
    // given.
    loop.key("J", 1.0f, glm::vec3(0, 40, 0)).key("J", 0.0f, glm::vec3(0));
    AnimationClip once("once", 2.0f, false);
    once.key("J", 0.5f, glm::vec3(0)).key("J", 1.5f, glm::vec3(0, 40, 0));
    struct Case {
        const AnimationClip* clip;
        double time;
        float yaw;
    };
    // The loop is 2 s long with 0 degrees at 0 s and 40 at 1 s. At 1.5 s it is halfway from the 40
    // back to the first key, which comes round at 2 s, hence 20. At 4.5 s two whole cycles drop
    // out, leaving 0.5 s and again 20. The once clip does not wrap: after its last key at 1.5 s it
    // stays at 40.
    const Case cases[] = {
        {&loop, 0.5, 20}, // between the keys given out of order
        {&loop, 1.5, 20}, // back toward the first key after the last
        {&loop, 4.5, 20}, // a later cycle
        {&once, 0.0, 0}, // before the first key
        {&once, 1.0, 20}, {&once, 9.0, 40}, // after the end
    };
    for (const Case& c : cases) {
        const JointPose p = c.clip->sample(*c.clip->track("J"), c.time);
        EXPECT_NEAR(glm::degrees(glm::angle(p.rotation)), c.yaw, 1e-3f)
            << c.clip->name() << " at " << c.time;
    }
    // A joint the clip does not move has no track at all, which callers must check before
    // sampling.
    EXPECT_EQ(loop.track("K"), nullptr);
}

TEST(AnimationLibrary, EveryClipHasALengthAndMovesSomething)
{
    for (const std::string& set : AnimationLibrary::setNames()) {
        const AnimationLibrary* library = AnimationLibrary::named(set);
        // Stops here on null, since the loop below reads through the pointer.
        ASSERT_NE(library, nullptr) << set;
        std::set<std::string> names;
        for (const AnimationClip& c : library->clips()) {
            EXPECT_GT(c.length(), 0.0f) << set << " " << c.name();
            ASSERT_FALSE(c.tracks().empty()) << set << " " << c.name();
            for (const auto& t : c.tracks())
                EXPECT_FALSE(t.keys.empty()) << set << " " << c.name() << " " << t.joint;
            // insert reports false for a name already in the set. Names are gathered per set, so
            // two sets may both hold a clip of the same name.
            EXPECT_TRUE(names.insert(c.name()).second) << "two clips named " << c.name();
        }
    }
    EXPECT_EQ(AnimationLibrary::named("horse"), nullptr);
}

TEST(AnimationLibrary, HoldsEveryNameTheCharactersAndTheRifleAskFor)
{
    struct Case {
        const char* set;
        std::vector<const char*> names;
    };
    // Some names differ only in case, such as idle and Idle, and each spelling has to resolve. A
    // name that find does not know would leave the object still, because ClipPlayer ignores such a
    // request without failing.
    const Case cases[] = {
        {"humanoid",
            {"idle", "walk", "run", "talk", "panic", "scream", "fire", "die", "Idle", "idle1",
                "Idle_speak", "run_panik", "no", "death backward", "Run", "Drifter_Idle",
                "Drifter_WarmByFire", "Drifter_Walking", "Drifter_Run"}},
        {"rifle", {"Idle", "Shoot", "Bolt", "Reload"}},
    };
    for (const Case& c : cases)
        for (const char* name : c.names)
            EXPECT_NE(AnimationLibrary::named(c.set)->find(name), nullptr) << c.set << " " << name;
}

TEST(AnimationLibrary, RifleClipsFitTheBoltAndReloadCycles)
{
    const AnimationLibrary& rifle = AnimationLibrary::rifle();
    const float shootAndBolt = rifle.find("Shoot")->length() + rifle.find("Bolt")->length();
    // Together with the bounds on Shoot, 0.15 to 0.25 s, this keeps Bolt between about 0.65 and
    // 0.95 s.
    EXPECT_NEAR(shootAndBolt, 1.0f, 0.1f);
    EXPECT_NEAR(rifle.find("Reload")->length(), 2.5f, 0.2f);
    EXPECT_NEAR(rifle.find("Shoot")->length(), 0.2f, 0.05f);
    // These have to end by themselves: a clip queued behind a looping one would never get its
    // turn.
    for (const char* once : {"Shoot", "Bolt", "Reload"})
        EXPECT_FALSE(rifle.find(once)->loop()) << once;
    EXPECT_TRUE(rifle.find("Idle")->loop());
    EXPECT_FALSE(AnimationLibrary::humanoid().find("die")->loop());
}

TEST(ClipMixer, CrossFadeBlendsFromOnePoseToTheOtherOverItsLength)
{
    const AnimationClip from = hold("from", 0);
    const AnimationClip to = hold("to", 90);
    // From another clip, or from the rest pose when nothing plays.
    for (const AnimationClip* start : {&from, static_cast<const AnimationClip*>(nullptr)}) {
        TestWorld w;
        SceneObject& root = w.scene().createObject("Root");
        SceneObject& j = w.scene().createObject("J", &root);
        // An unrotated rest pose makes the angle measured below exactly the blended yaw.
        j.setLocalEulerAngles({0, 0, 0});
        ClipMixer mixer;
        if (start)
            mixer.play(*start);
        mixer.crossFade(to, 1.0f);
        // Starts below any possible angle, so the first step passes the comparison whatever small
        // turn it makes.
        float last = -1.0f;
        for (int step = 1; step <= 4; ++step) {
            // Four steps of 0.25 s cover the 1 s fade, giving the new clip weights of 0.25, 0.5,
            // 0.75 and 1. At step 2 the joint is halfway between 0 and 90 degrees, hence 45,
            // whether it came from a clip or from rest.
            mixer.advance(0.25f);
            mixer.pose(root);
            const float angle = degreesFromRest(j);
            EXPECT_GT(angle, last) << "step " << step;
            last = angle;
            if (step == 2) {
                EXPECT_NEAR(angle, 45.0f, 1.0f) << (start ? "from a clip" : "from rest");
            }
        }
        EXPECT_NEAR(last, 90.0f, 1e-3f);
        // Once its weight has gone the old clip is dropped altogether, not kept at zero.
        EXPECT_EQ(mixer.state("from"), nullptr);
        EXPECT_EQ(mixer.current(), "to");
    }
}

TEST(ClipMixer, PosesRelativeToTheRestPoseAndKeepsWhatOthersMove)
{
    TestWorld w;
    SceneObject& root = w.scene().createObject("Root");
    SceneObject& j = w.scene().createObject("J", &root);
    j.setLocalEulerAngles({0, 0, 30});
    // Read before the first pose call, as posing overwrites the joint's rotation.
    const glm::quat rest = j.localRotation();
    const AnimationClip turn = hold("turn", 90);
    ClipMixer mixer;
    mixer.play(turn);
    mixer.advance(kFrame);
    mixer.pose(root);
    // Taking the rest rotation off leaves only what the clip added. Comparing with the joint's
    // plain rotation would mix in the 30 degrees about Z.
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(rest) * j.localRotation())), 90.0f, 1e-2f);

    // Something else moves the joint (the rifle's sway): the clip goes on from there.
    j.setLocalPosition({0, 2, 0});
    // A second pose must start again from the rest rotation. Built on its own last result, the
    // joint would be at 180 degrees here instead of 90. The clip keys no position, so the new
    // height has to survive.
    mixer.advance(kFrame);
    mixer.pose(root);
    EXPECT_NEAR(j.localPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(rest) * j.localRotation())), 90.0f, 1e-2f);
}

TEST(ClipPlayer, PlayingTheClipAlreadyPlayingContinuesIt)
{
    Figure f;
    ClipPlayer& p = f.player();
    p.play("walk");
    f.w.frames(30);
    const float before = p.normalizedTime("walk");
    EXPECT_GT(before, 0.0f);
    // If play restarted the clip, its time after these rounds would be about one frame, far below
    // the value from the first 30 frames.
    for (int i = 0; i < 10; ++i) {
        p.play("walk"); // the characters ask every frame
        f.w.frames(1);
    }
    EXPECT_GT(p.normalizedTime("walk"), before);

    // Unlike crossFade, play replaces the current clip on the spot: walk is gone and run stands at
    // its start before any frame has run.
    p.play("run");
    EXPECT_FALSE(p.isPlaying("walk"));
    EXPECT_FLOAT_EQ(p.normalizedTime("run"), 0.0f);
    EXPECT_EQ(p.currentClip(), "run");
}

TEST(ClipPlayer, CrossFadeHoldsBothClipsUntilItsEnd)
{
    Figure f;
    ClipPlayer& p = f.player();
    p.play("idle");
    f.w.frames(5);
    p.crossFade("walk", 0.5f);
    f.w.seconds(0.25f);
    ASSERT_NE(p.state("idle"), nullptr);
    ASSERT_NE(p.state("walk"), nullptr);
    // Half of the 0.5 s fade has passed. One frame changes the weight by about 0.033, so the
    // tolerance allows for a frame either way.
    EXPECT_NEAR(p.state("walk")->weight, 0.5f, 0.05f);
    f.w.seconds(0.3f);
    EXPECT_EQ(p.state("idle"), nullptr);
    EXPECT_FLOAT_EQ(p.state("walk")->weight, 1.0f);
    // No frame runs between this reading and the check, so the times can be compared exactly. A
    // restart would put it back to 0.
    const double walked = p.state("walk")->time;
    p.crossFade("walk", 0.5f);
    EXPECT_EQ(p.state("walk")->time, walked) << "a clip already playing goes on";

    p.fadeLength = 1.0f;
    p.crossFade("run"); // the default fade
    f.w.seconds(0.5f);
    EXPECT_NEAR(p.state("run")->weight, 0.5f, 0.05f);
}

TEST(ClipPlayer, QueuedClipStartsWhenTheCurrentOneEnds)
{
    Rifle r;
    // A looping clip never ends by itself, so Shoot is started with play below to push this one
    // out.
    r.player->playQueued("Idle"); // nothing playing: at once
    EXPECT_TRUE(r.player->isPlaying("Idle"));

    r.player->play("Shoot");
    r.player->playQueued("Idle");
    r.w.frames(1);
    EXPECT_TRUE(r.player->isPlaying("Shoot"));
    EXPECT_FALSE(r.player->isPlaying("Idle"));
    // Shoot lasts at most 0.25 s, so 0.3 s carries past its end and the queued clip takes over.
    // Its state goes when the next clip starts.
    r.w.seconds(0.3f);
    EXPECT_TRUE(r.player->isPlaying("Idle"));
    EXPECT_EQ(r.player->state("Shoot"), nullptr);
    EXPECT_EQ(r.player->currentClip(), "Idle");
}

TEST(ClipPlayer, NormalizedTimeFollowsScaledTime)
{
    Rifle r;
    r.player->play("Reload");
    struct Case {
        float scale;
        float fractionPerSecond;
    };
    const float length = r.player->clip("Reload")->length();
    // The clip is about 2.5 s long, so 0.6 s moves it by about 0.24 at full scale, 0.12 at half
    // and nothing at zero. The three cases share one run and add up to about 0.36, well short of
    // the end, where the time would stop growing.
    const Case cases[] = {{1.0f, 1.0f / length}, {0.5f, 0.5f / length}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        r.w.engine->time().setTimeScale(c.scale);
        const float before = r.player->normalizedTime("Reload");
        r.w.seconds(0.6f);
        EXPECT_NEAR(r.player->normalizedTime("Reload") - before, 0.6f * c.fractionPerSecond, 0.02f)
            << "scale " << c.scale;
    }
    r.w.engine->time().setTimeScale(1.0f);
    // About 0.9 s of the clip has been played, and 3 s more takes it past its end. An ended clip
    // holds at 1 and keeps its state as long as no other clip replaces it, though it no longer
    // counts as playing.
    r.w.seconds(3.0f);
    EXPECT_FLOAT_EQ(r.player->normalizedTime("Reload"), 1.0f);
    EXPECT_FALSE(r.player->isPlaying("Reload"));
    EXPECT_FLOAT_EQ(r.player->normalizedTime("Shoot"), 0.0f); // no state
}

TEST(ClipPlayer, LoopingClipsWrapTheirNormalizedTime)
{
    Figure f;
    ClipPlayer& p = f.player();
    p.play("walk");
    const float cycle = p.clip("walk")->length();
    // One and a half cycles: the wrapped time is back at 0.5, while the unwrapped one also counts
    // the whole cycle.
    f.w.seconds(cycle * 1.5f);
    EXPECT_NEAR(p.normalizedTime("walk"), 0.5f, 0.03f);
    EXPECT_NEAR(p.unwrappedNormalizedTime("walk"), 1.5f, 0.03f);
    EXPECT_TRUE(p.isPlaying("walk"));
}

TEST(ClipPlayer, StopAllEndsEveryClipAndLeavesThePose)
{
    Figure f;
    ClipPlayer& p = f.player();
    p.play("walk");
    // Walk loops, so this stays waiting; stopAll has to drop the queue as well, or run would start
    // on the next frame.
    p.playQueued("run");
    f.w.seconds(0.3f);
    p.stopAll();
    // Taken after stopAll, so the check shows both that stopping does not put the joints back to
    // rest and that nothing writes them later. Exact equality is right because no write may happen
    // at all.
    const glm::quat leg = f.joint("UpperLeg_L").localRotation();
    f.w.seconds(0.5f);
    EXPECT_FALSE(p.isPlaying("walk"));
    EXPECT_FALSE(p.isPlaying("run"));
    EXPECT_EQ(p.state("walk"), nullptr);
    EXPECT_EQ(f.joint("UpperLeg_L").localRotation(), leg);
}

TEST(ClipPlayer, DisabledItNeitherAdvancesNorPoses)
{
    Figure f;
    ClipPlayer& p = f.player();
    p.play("walk");
    f.w.seconds(0.3f);
    p.setEnabled(false);
    const glm::quat leg = f.joint("UpperLeg_L").localRotation();
    const float time = p.normalizedTime("walk");
    f.w.seconds(0.4f);
    EXPECT_EQ(f.joint("UpperLeg_L").localRotation(), leg);
    EXPECT_FLOAT_EQ(p.normalizedTime("walk"), time);

    // Enabled again, it goes on from where it was with no new play call.
    p.setEnabled(true);
    f.w.seconds(0.4f);
    EXPECT_NE(f.joint("UpperLeg_L").localRotation(), leg);
}

TEST(ClipPlayer, GaitsSwingTheLegsAgainstEachOther)
{
    for (const char* gait : {"walk", "run", "panic"}) {
        Figure f;
        ClipPlayer& p = f.player();
        p.play(gait);
        const float cycle = p.clip(gait)->length();
        // A quarter of a cycle in, the stride is at its widest, and the clip's own length finds
        // that point at any pace. Half a cycle more lands on three quarters, the opposite extreme.
        f.w.seconds(cycle * 0.25f);
        const float left = f.reach("UpperLeg_L");
        const float right = f.reach("UpperLeg_R");
        EXPECT_GT(left, 0.2f) << gait << ": the left leg steps forward";
        EXPECT_LT(right, -0.2f) << gait << ": as the right one pushes back";
        f.w.seconds(cycle * 0.5f);
        EXPECT_LT(f.reach("UpperLeg_L"), -0.2f) << gait << ": half a cycle later they have swapped";
        EXPECT_GT(f.reach("UpperLeg_R"), 0.2f) << gait;
    }
}

TEST(ClipPlayer, MotionsPutTheBodyWhereTheyShould)
{
    struct Case {
        const char* clip;
        float seconds;
        std::function<bool(Figure&)> looksRight;
        const char* what;
    };
    const Case cases[] = {
        {"panic", 0.3f,
            [](Figure& f) {
                // Compares the elbow with the shoulder, the two joints' own positions, so it does
                // not depend on how far the forearm is bent.
                return f.joint("LowerArm_L").position().y > f.joint("UpperArm_L").position().y;
            },
            "the arms are up"},
        {"fire", 0.3f, [](Figure& f) { return f.reach("UpperArm_R") > 0.9f; },
            "the gun arm points ahead"},
        {"die", 3.0f,
            [](Figure& f) {
                // The figure faces +Z, so a head at negative Z has fallen backward. Low hips alone
                // would also fit a crouch or a fall on the face.
                return f.joint("Hips").position().y < 0.3f && f.joint("Head").position().z < 0.0f;
            },
            "he lies on his back"},
        {"idle", 1.0f, [](Figure& f) { return std::abs(f.reach("UpperLeg_L")) < 0.05f; },
            "he stands"},
    };
    for (const Case& c : cases) {
        Figure f;
        f.player().play(c.clip);
        f.w.seconds(c.seconds);
        EXPECT_TRUE(c.looksRight(f)) << c.clip << ": " << c.what;
    }
}

TEST(ClipPlayer, ClipsTheSetDoesNotHoldAreIgnored)
{
    Rifle r;
    // The list narrows the set: Reload belongs to the rifle set but is not listed, and walk is in
    // the humanoid set only. Both play and crossFade must refuse quietly, leaving no state behind.
    r.player->clips = {"Idle", "Shoot"};
    EXPECT_TRUE(r.player->hasClip("Shoot"));
    EXPECT_FALSE(r.player->hasClip("Reload"));
    EXPECT_FALSE(r.player->hasClip("walk"));
    r.player->play("Reload");
    r.player->crossFade("walk");
    EXPECT_TRUE(r.player->states().empty());
}

TEST(ClipPlayer, MissingJointsAreSkippedAndTheModelRecoils)
{
    Rifle r;
    // The reload clip then has a track with no object to move. Skipping that track must not stop
    // the others, so the tilt of the model itself is what gets checked.
    r.magazine->destroy();
    r.player->play("Reload");
    r.w.seconds(1.0f);
    EXPECT_GT(degreesFromRest(*r.model), 10.0f) << "the model tilts for the reload";

    r.player->stopAll();
    r.player->play("Shoot");
    // Two frames, about 0.03 s, catch the kick near its start. The 0.3 s after that is longer than
    // the whole clip, whose last key has to bring the model back.
    r.w.frames(2);
    EXPECT_LT(r.model->localPosition().z, -0.01f) << "kicked back";
    r.w.seconds(0.3f);
    EXPECT_NEAR(r.model->localPosition().z, 0.0f, 1e-4f) << "and home again";
}

TEST(ClipPlayer, BoltIsBackWhenTheShellFliesAndHomeWhenTheRoundIsChambered)
{
    Rifle r;
    r.player->play("Bolt");
    // Runs a frame at a time up to a fraction of the clip, so the check stays at the same point of
    // the motion if its length is tuned.
    while (r.player->normalizedTime("Bolt") <= 0.35f)
        r.w.frames(1);
    EXPECT_LT(r.bolt->localPosition().z, -0.05f);
    while (r.player->normalizedTime("Bolt") <= 0.9f)
        r.w.frames(1);
    EXPECT_NEAR(r.bolt->localPosition().z, 0.0f, 1e-3f);
}

TEST(ClipPlayer, ReadsItsFieldsFromTheSceneAndPlaysItsDefaultClip)
{
    TestWorld w;
    w.loadText(R"({"objects": [{"name": "Rifle",
      "components": [{"type": "ClipPlayer", "clipSet": "rifle", "defaultClip": "Idle", "fadeLength": 0.1}],
      "children": [{"name": "Bolt"}]}]})");
    auto* p = w.scene().findPath("/Rifle")->getBehaviour<ClipPlayer>();
    ASSERT_NE(p, nullptr);
    w.frames(2);
    EXPECT_TRUE(p->isPlaying("Idle"));
    EXPECT_FLOAT_EQ(p->fadeLength, 0.1f);
    // Goes by behaviour and method name with its arguments as text, and returns true when the call
    // was taken. The clip changes at once, with no frame needed.
    EXPECT_TRUE(w.scene().findPath("/Rifle")->callOn("ClipPlayer", "play", {"Reload"}));
    EXPECT_TRUE(p->isPlaying("Reload"));
}

TEST(ClipPlayer, ACopyPosesItsOwnJoints)
{
    Figure f;
    f.player().play("walk");
    f.w.frames(3);
    // The original has already posed its joints by now. A copy that kept references to them would
    // go on moving the original's legs.
    SceneObject& copy = f.w.scene().instantiate(*f.man, {5, 0, 0}, glm::quat(1, 0, 0, 0));
    const glm::quat originalLeg = f.joint("UpperLeg_L").localRotation();
    // With the original stopped nothing of its own moves the leg, so any change there could come
    // only from the copy.
    f.player().stopAll();
    copy.getBehaviour<ClipPlayer>()->play("run");
    f.w.seconds(0.2f);
    EXPECT_EQ(f.joint("UpperLeg_L").localRotation(), originalLeg);
    EXPECT_NE(copy.findPath("Hips/UpperLeg_L")->localRotation(), originalLeg);
}

TEST(StateAnimator, ParametersChooseTheClip)
{
    struct Case {
        std::vector<const char*> trueParameters;
        const char* clip;
    };
    // With several parameters true one of them wins: firing over walk, and die over run. With none
    // true the default, idle, shows. Several parameter names may lead to the same clip.
    const Case cases[] = {
        {{}, "idle"},
        {{"walk"}, "walk"},
        {{"walk", "firing"}, "fire"},
        {{"run", "die"}, "die"},
        {{"isRuning"}, "run"},
        {{"isDead"}, "die"},
        {{"released"}, "walk"},
        {{"isIdle"}, "idle"},
    };
    for (const Case& c : cases) {
        Figure f(R"([{"type": "StateAnimator"}])");
        auto* a = f.man->getBehaviour<StateAnimator>();
        for (const char* p : c.trueParameters)
            a->setBool(p, true);
        f.w.frames(2);
        EXPECT_EQ(a->shownClip(), c.clip);
        EXPECT_TRUE(a->mixer().isPlaying(c.clip)) << c.clip;
    }
}

TEST(StateAnimator, ItsOwnTableAndDefaultAndACrossFadeOnChange)
{
    // Each entry is parameter:clip. A table given here takes the place of the built-in one, so
    // die, which that one knows, has no effect below.
    Figure f(R"([{"type": "StateAnimator", "defaultClip": "walk", "fadeLength": 0.5,
                  "states": ["alarm:scream", "isRuning:panic"]}])");
    auto* a = f.man->getBehaviour<StateAnimator>();
    f.w.frames(2);
    EXPECT_EQ(a->shownClip(), "walk");
    a->setBool("isRuning", true);
    a->setBool("die", true); // not in this table
    // Half of the 0.5 s fade, so the old clip must still have a state. The next half second takes
    // it past the end.
    f.w.seconds(0.25f);
    EXPECT_EQ(a->shownClip(), "panic");
    ASSERT_NE(a->mixer().state("walk"), nullptr) << "still fading out";
    f.w.seconds(0.5f);
    EXPECT_EQ(a->mixer().state("walk"), nullptr);

    EXPECT_TRUE(f.man->callOn("StateAnimator", "setBool", {"alarm", "true"}));
    EXPECT_TRUE(a->getBool("alarm"));
    a->setBool("isRuning", false);
    // chosenClip follows from the parameters alone and is right at once. shownClip is read above
    // only after frames have run.
    EXPECT_EQ(a->chosenClip(), "scream");
    EXPECT_FALSE(a->getBool("never set"));
}

TEST(StateAnimator, DisabledItLeavesTheJointsAlone)
{
    Figure f(R"([{"type": "StateAnimator", "defaultClip": "walk"}])");
    auto* a = f.man->getBehaviour<StateAnimator>();
    f.w.seconds(0.3f);
    const glm::quat leg = f.joint("UpperLeg_L").localRotation();
    // Makes sure the leg has been moved, or the comparison after disabling would prove nothing.
    EXPECT_NE(leg, glm::quat(1, 0, 0, 0));
    a->setEnabled(false);
    a->setBool("die", true);
    f.w.seconds(0.5f);
    EXPECT_EQ(f.joint("UpperLeg_L").localRotation(), leg);
}

} // namespace
