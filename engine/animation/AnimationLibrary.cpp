#include "engine/animation/AnimationLibrary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <string>

// Joint conventions of the figure: limbs hang along -Y from their pivots, so a negative x turn
// swings a limb forward, and a positive x turn leans the torso or the head forward. A negative
// z turn lifts the left arm outwards, a positive one the right arm.

namespace {

using glm::vec3;

constexpr int kSamplesPerCycle = 12;

// Keys for a looping motion given as a function of the phase (0 to 2 pi over the clip), dense
// enough that linear interpolation reads as a curve.
void sampleCycle(
    AnimationClip& clip, const std::function<void(AnimationClip&, float time, float phase)>& pose)
{
    for (int i = 0; i < kSamplesPerCycle; ++i) {
        const float f = static_cast<float>(i) / kSamplesPerCycle;
        pose(clip, f * clip.length(), f * glm::two_pi<float>());
    }
}

struct Gait {
    float seconds;
    float stride; // thigh swing each way, degrees
    float kneeBase; // knee bend of the standing leg
    float knee; // extra bend of the leg swinging through
    float armSwing;
    float elbow;
    float bounce; // how far the hips dip at full stride
    float lean; // torso forward lean
    float twist; // torso turn with the stride
    bool armsUp; // panic: arms thrown up, flailing
};

void gaitLegs(AnimationClip& c, float t, float phase, const Gait& g)
{
    const float s = std::sin(phase);
    const float swingL = std::max(0.0f, std::cos(phase));
    const float swingR = std::max(0.0f, -std::cos(phase));
    c.key("UpperLeg_L", t, vec3(-g.stride * s, 0, 0));
    c.key("UpperLeg_R", t, vec3(g.stride * s, 0, 0));
    c.key("LowerLeg_L", t, vec3(g.kneeBase + g.knee * swingL, 0, 0));
    c.key("LowerLeg_R", t, vec3(g.kneeBase + g.knee * swingR, 0, 0));
    // Highest while the legs pass each other, lowest at full stride.
    c.key("Hips", t, vec3(0), vec3(0, g.bounce * (std::cos(2 * phase) - 1) * 0.5f, 0));
    c.key("Torso", t, vec3(g.lean, g.twist * s, 0));
}

void gaitArms(AnimationClip& c, float t, float phase, const Gait& g)
{
    const float s = std::sin(phase);
    if (g.armsUp) {
        const float flail = 12 * std::sin(2 * phase);
        c.key("UpperArm_L", t, vec3(-g.armSwing * s, 0, -150 + flail));
        c.key("UpperArm_R", t, vec3(g.armSwing * s, 0, 150 + flail));
        c.key("Head", t, vec3(-12, 0, 0));
    } else {
        // Each arm swings against the leg on its side.
        c.key("UpperArm_L", t, vec3(g.armSwing * s, 0, -4));
        c.key("UpperArm_R", t, vec3(-g.armSwing * s, 0, 4));
    }
    c.key("LowerArm_L", t, vec3(-g.elbow, 0, 0));
    c.key("LowerArm_R", t, vec3(-g.elbow, 0, 0));
}

AnimationClip gait(const char* name, const Gait& g)
{
    AnimationClip c(name, g.seconds, true);
    sampleCycle(c, [&](AnimationClip& clip, float t, float phase) {
        gaitLegs(clip, t, phase, g);
        gaitArms(clip, t, phase, g);
    });
    return c;
}

AnimationClip idle()
{
    AnimationClip c("idle", 3.0f, true);
    sampleCycle(c, [](AnimationClip& clip, float t, float phase) {
        const float s = std::sin(phase);
        clip.key("Torso", t, vec3(1.5f + 1.5f * s, 0, 0));
        clip.key("Head", t, vec3(2 * std::sin(2 * phase), 10 * s, 0));
        clip.key("UpperArm_L", t, vec3(0, 0, -4 - 1.5f * s));
        clip.key("UpperArm_R", t, vec3(0, 0, 4 + 1.5f * s));
        clip.key("LowerArm_L", t, vec3(-8, 0, 0));
        clip.key("LowerArm_R", t, vec3(-8, 0, 0));
    });
    return c;
}

AnimationClip talk()
{
    AnimationClip c("talk", 2.4f, true);
    sampleCycle(c, [](AnimationClip& clip, float t, float phase) {
        const float s = std::sin(phase);
        const float s2 = std::sin(2 * phase);
        clip.key("Head", t, vec3(4 * s2, 6 * s, 0));
        clip.key("Torso", t, vec3(2, 4 * s, 0));
        clip.key("UpperArm_R", t, vec3(-35 - 10 * s, 0, 10 + 5 * s2));
        clip.key("LowerArm_R", t, vec3(-70 - 15 * s2, 0, 0));
        clip.key("UpperArm_L", t, vec3(-8 + 4 * s, 0, -6));
        clip.key("LowerArm_L", t, vec3(-20, 0, 0));
    });
    return c;
}

AnimationClip warm()
{
    AnimationClip c("warm", 1.6f, true);
    sampleCycle(c, [](AnimationClip& clip, float t, float phase) {
        const float rub = 6 * std::sin(2 * phase);
        clip.key("Hips", t, vec3(0), vec3(0, -0.04f, 0));
        clip.key("UpperLeg_L", t, vec3(-15, 0, 0));
        clip.key("UpperLeg_R", t, vec3(-15, 0, 0));
        clip.key("LowerLeg_L", t, vec3(25, 0, 0));
        clip.key("LowerLeg_R", t, vec3(25, 0, 0));
        clip.key("Torso", t, vec3(15, 0, 0));
        clip.key("Head", t, vec3(10, 0, 0));
        clip.key("UpperArm_L", t, vec3(-55, 0, 15 + rub));
        clip.key("UpperArm_R", t, vec3(-55, 0, -15 + rub));
        clip.key("LowerArm_L", t, vec3(-45, 0, 0));
        clip.key("LowerArm_R", t, vec3(-45, 0, 0));
    });
    return c;
}

AnimationClip scream()
{
    AnimationClip c("scream", 1.0f, true);
    sampleCycle(c, [](AnimationClip& clip, float t, float phase) {
        const float shake = std::sin(2 * phase);
        clip.key("Head", t, vec3(-10, 25 * shake, 0));
        clip.key("Torso", t, vec3(-8, 0, 0));
        clip.key("UpperArm_L", t, vec3(-70 + 8 * shake, 0, -20));
        clip.key("UpperArm_R", t, vec3(-70 - 8 * shake, 0, 20));
        clip.key("LowerArm_L", t, vec3(-25, 0, 0));
        clip.key("LowerArm_R", t, vec3(-25, 0, 0));
    });
    return c;
}

// The aim, then a kick early in each cycle (the gunmen fire in bursts while "firing").
AnimationClip fire()
{
    AnimationClip c("fire", 0.6f, true);
    const float times[] = {0.0f, 0.06f, 0.25f};
    const float kicks[] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        const float t = times[i];
        const float k = kicks[i];
        c.key("UpperArm_R", t, vec3(-85 - 10 * k, 0, 0));
        c.key("LowerArm_R", t, vec3(-5, 0, 0));
        c.key("UpperArm_L", t, vec3(-75 - 10 * k, 0, 30));
        c.key("LowerArm_L", t, vec3(-40, 0, 0));
        c.key("Torso", t, vec3(-3 * k, -10, 0));
        c.key("Head", t, vec3(5, 10, 0));
        c.key("UpperLeg_L", t, vec3(-10, 0, -3));
        c.key("UpperLeg_R", t, vec3(8, 0, 3));
        c.key("LowerLeg_L", t, vec3(10, 0, 0));
    }
    return c;
}

struct KeyRow {
    const char* joint;
    float time;
    vec3 euler;
    vec3 offset {0.0f};
};

// Knees buckle, the body tips backwards and lands flat with the arms flung out.
AnimationClip die()
{
    const KeyRow rows[] = {
        {"Hips", 0.0f, {0, 0, 0}},
        {"Hips", 0.35f, {-10, 0, 0}, {0, -0.15f, 0}},
        {"Hips", 0.8f, {-55, 0, 5}, {0, -0.5f, -0.15f}},
        {"Hips", 1.15f, {-90, 0, 5}, {0, -0.83f, -0.35f}},
        {"Hips", 1.28f, {-85, 0, 5}, {0, -0.8f, -0.35f}},
        {"Hips", 1.4f, {-90, 0, 5}, {0, -0.83f, -0.35f}},
        {"Torso", 0.0f, {0, 0, 0}},
        {"Torso", 0.35f, {15, 0, 0}},
        {"Torso", 0.8f, {-10, 0, 0}},
        {"Torso", 1.15f, {0, 0, 0}},
        {"Head", 0.0f, {0, 0, 0}},
        {"Head", 0.35f, {20, 0, 0}},
        {"Head", 0.8f, {-25, 0, 0}},
        {"Head", 1.15f, {0, 25, 0}},
        {"UpperArm_L", 0.0f, {0, 0, 0}},
        {"UpperArm_L", 0.35f, {-20, 0, -10}},
        {"UpperArm_L", 0.8f, {-70, 0, -50}},
        {"UpperArm_L", 1.15f, {-20, 0, -75}},
        {"UpperArm_R", 0.0f, {0, 0, 0}},
        {"UpperArm_R", 0.35f, {-20, 0, 10}},
        {"UpperArm_R", 0.8f, {-70, 0, 50}},
        {"UpperArm_R", 1.15f, {-20, 0, 75}},
    };
    AnimationClip c("die", 1.4f, false);
    for (const KeyRow& r : rows)
        c.key(r.joint, r.time, r.euler, r.offset);
    for (const char* side : {"_L", "_R"}) {
        const std::string upperLeg = std::string("UpperLeg") + side;
        const std::string knee = std::string("LowerLeg") + side;
        const std::string elbow = std::string("LowerArm") + side;
        c.key(upperLeg, 0.0f, vec3(0)).key(upperLeg, 0.35f, vec3(-35, 0, 0));
        c.key(upperLeg, 0.8f, vec3(-40, 0, 0)).key(upperLeg, 1.15f, vec3(-8, 0, 0));
        c.key(knee, 0.0f, vec3(0)).key(knee, 0.35f, vec3(60, 0, 0));
        c.key(knee, 0.8f, vec3(45, 0, 0)).key(knee, 1.15f, vec3(10, 0, 0));
        c.key(elbow, 0.0f, vec3(0))
            .key(elbow, 0.8f, vec3(-40, 0, 0))
            .key(elbow, 1.15f, vec3(-20, 0, 0));
    }
    return c;
}

std::vector<AnimationClip> humanoidClips()
{
    const Gait walking {1.0f, 25, 5, 45, 20, 12, 0.03f, 3, 5, false};
    const Gait running {0.66f, 40, 15, 80, 40, 80, 0.06f, 12, 8, false};
    const Gait panicking {0.6f, 38, 15, 75, 15, 30, 0.06f, 6, 4, true};
    std::vector<AnimationClip> clips {idle(), gait("walk", walking), gait("run", running), talk(),
        warm(), gait("panic", panicking), scream(), fire(), die()};
    // The names the characters ask for, after the models they were first made for.
    const std::pair<const char*, const char*> aliases[] = {
        {"Idle", "idle"},
        {"idle1", "idle"},
        {"Drifter_Idle", "idle"},
        {"Drifter_Walking", "walk"},
        {"Run", "run"},
        {"Drifter_Run", "run"},
        {"Idle_speak", "talk"},
        {"Drifter_WarmByFire", "warm"},
        {"run_panik", "panic"},
        {"no", "scream"},
        {"death backward", "die"},
    };
    const size_t own = clips.size();
    for (const auto& [alias, original] : aliases)
        for (size_t i = 0; i < own; ++i)
            if (clips[i].name() == original)
                clips.push_back(clips[i].renamed(alias));
    return clips;
}

AnimationClip rifleIdle()
{
    AnimationClip c("Idle", 2.0f, true);
    sampleCycle(c, [](AnimationClip& clip, float t, float phase) {
        clip.key("", t, vec3(0.4f * std::sin(phase), 0, 0), vec3(0, 0.002f * std::sin(phase), 0));
    });
    return c;
}

// Muzzle up and the model back into the shoulder, then settling.
AnimationClip rifleShoot()
{
    AnimationClip c("Shoot", 0.2f, false);
    c.key("", 0.0f, vec3(0))
        .key("", 0.03f, vec3(-6, 0, 1), vec3(0, 0.01f, -0.06f))
        .key("", 0.2f, vec3(0));
    return c;
}

// The bolt is fully back (the shell flies) a little before the default ejection point at
// 35 % of the clip, and home again before the chambering point at 90 %.
void boltCycle(AnimationClip& c, float start, float scale)
{
    const vec3 lifted(0, 0, -70);
    const vec3 back(0, 0, -0.09f);
    c.key("Bolt", start, vec3(0))
        .key("Bolt", start + 0.12f * scale, lifted)
        .key("Bolt", start + 0.26f * scale, lifted, back)
        .key("Bolt", start + 0.45f * scale, lifted, back)
        .key("Bolt", start + 0.58f * scale, lifted)
        .key("Bolt", start + 0.7f * scale, vec3(0));
}

AnimationClip rifleBolt()
{
    AnimationClip c("Bolt", 0.8f, false);
    boltCycle(c, 0.0f, 1.0f);
    c.key("Bolt", 0.8f, vec3(0));
    c.key("", 0.0f, vec3(0))
        .key("", 0.12f, vec3(-2, 3, 8))
        .key("", 0.58f, vec3(-2, 3, 8))
        .key("", 0.8f, vec3(0));
    return c;
}

// The refill happens at 80 % of the clip (2 s), after the new magazine is seated.
AnimationClip rifleReload()
{
    AnimationClip c("Reload", 2.5f, false);
    const vec3 tilt(-12, 10, 30);
    c.key("", 0.0f, vec3(0))
        .key("", 0.35f, tilt, vec3(0, -0.04f, 0))
        .key("", 1.75f, tilt, vec3(0, -0.04f, 0))
        .key("", 2.3f, vec3(-2, 2, 5))
        .key("", 2.5f, vec3(0));
    const vec3 out(0, -0.3f, 0);
    c.key("Magazine", 0.5f, vec3(0))
        .key("Magazine", 0.8f, vec3(0), out)
        .key("Magazine", 1.2f, vec3(0), out)
        .key("Magazine", 1.6f, vec3(0), vec3(0, -0.02f, 0))
        .key("Magazine", 1.7f, vec3(0));
    boltCycle(c, 1.75f, 0.7f);
    c.key("Bolt", 0.0f, vec3(0));
    return c;
}

std::vector<AnimationClip> rifleClips()
{
    return {rifleIdle(), rifleShoot(), rifleBolt(), rifleReload()};
}

} // namespace

const AnimationLibrary& AnimationLibrary::humanoid()
{
    static const AnimationLibrary library(humanoidClips());
    return library;
}

const AnimationLibrary& AnimationLibrary::rifle()
{
    static const AnimationLibrary library(rifleClips());
    return library;
}

const AnimationLibrary* AnimationLibrary::named(std::string_view set)
{
    if (set == "humanoid")
        return &humanoid();
    if (set == "rifle")
        return &rifle();
    return nullptr;
}

const std::vector<std::string>& AnimationLibrary::setNames()
{
    static const std::vector<std::string> names {"humanoid", "rifle"};
    return names;
}

const AnimationClip* AnimationLibrary::find(std::string_view clipName) const
{
    for (const AnimationClip& c : clips_)
        if (c.name() == clipName)
            return &c;
    return nullptr;
}
