#pragma once

#include "app/Monkey.h"
#include "engine/scene/Ref.h"

#include <array>
#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Collider;
class Engine;
class FPSController;
class Gun;
class HitZone;
class PhysicsBody;
class SceneObject;
class ViewCamera;

namespace autoplay {

// Where to point the barrel so that a bullet meets a moving point.
struct Lead {
    // The point the bullet meets, held over by the drop of its flight.
    glm::vec3 aimPoint;
    // Seconds from leaving the muzzle to the meeting.
    float flightSeconds;
};

// For a bullet that leaves `muzzle` `delaySeconds` from now at `speed` metres a second and falls
// at `gravity` metres a second squared, aimed at a point now at `target` and moving at
// `velocity`: the flight time is solved by iteration, each round from the distance to where the
// point will be by then.
Lead leadFor(const glm::vec3& muzzle, const glm::vec3& target, const glm::vec3& velocity,
    float speed, float gravity, float delaySeconds);

// The same for a target whose pose moves only in physics steps of `step` seconds (a man coming
// down under the physics): the bullet is cast a step at a time against the poses of that step,
// so it meets him where the step it is in sees him, not where he is at the end of its flight.
// `firstCast` is seconds from the moment of his pose `target` to the pose its first cast sees.
Lead leadForStepped(const glm::vec3& muzzle, const glm::vec3& target, const glm::vec3& velocity,
    float speed, float gravity, float firstCast, float step);

// Where a watched point was over the last moments: its velocity, and whether it keeps one pace
// and heading (a man who starts to run or turns does not, until the window has seen only the
// new motion).
class MotionTrack {
public:
    // Samples of the same time as the last one replace it: a paused game adds none.
    void add(double time, const glm::vec3& position);
    void clear() { samples_.clear(); }
    // The least-squares velocity over the window; zero with fewer than two samples.
    glm::vec3 velocity() const;
    // The window is full and every sample in it lies within `tolerance` metres of the
    // straight-line fit.
    bool steady(float tolerance) const;

    static constexpr double kWindowSeconds = 0.3;

private:
    struct Sample {
        double time;
        glm::vec3 position;
    };
    std::deque<Sample> samples_;
};

// A sphere round something that drives across the line of fire, where it is now and at what
// velocity it goes on.
struct Crossing {
    glm::vec3 centre;
    glm::vec3 velocity;
    float radius;
};

// A bullet's flight: it leaves `muzzle` `delaySeconds` from now along the unit `direction` at
// `speed` metres a second, falls at `gravity` metres a second squared and lands after
// `flightSeconds`, traced in steps of `stepSeconds`.
struct Flight {
    glm::vec3 muzzle;
    glm::vec3 direction;
    float speed;
    float gravity;
    float delaySeconds;
    float flightSeconds;
    float stepSeconds;
};

// Whether the bullet passes clear of every crossing where that crossing will be as the bullet
// goes by: a car that drives into the line while the bullet flies stops it as surely as one
// standing there.
bool flightClearOf(const Flight& flight, const std::vector<Crossing>& crossings);

} // namespace autoplay

// A player for tests and demos. It plays through the same inputs a person uses, in whole
// pixels: a finger dragged on the aiming pad, a finger on the zoom slider and taps on the fire
// button. It never moves the camera or a bullet itself, and never pulls a trigger that the
// rifle would refuse (a refused pull is still heard by everyone).
//   win   follows the mission's targets one after the other (choosing the next while the bolt
//         is worked; an enemy sniper first, the one whose countdown ends soonest), and so also
//         what stands in their way, a car to be shot down before its gangsters, and waits while
//         none is in the scene yet (a target brought in late); a killer who shoots back comes
//         first, the one with the least time left first, and it reloads before they have heard a
//         shot rather than under their fire. It aims at the heart or the chip where the mission
//         asks, else the head, leads a moving target by the bullet's flight and holds over for
//         its drop; one falling under the physics (a man under a canopy) it leads by his
//         vertical speed, step by step as the bullet meets him. A chip it fires at only where the
//         chip is the first thing the bullet meets, never through its carrier; a heart likewise,
//         and only once its guard faces it. Carried round by what it rides (a circling cabin), it
//         feeds the turn of the view and the travel of the eye forward into the aim, step by
//         physics step. The
//         view eases after each drag and sways: it times the shot, reading the view's easing,
//         sway and kick a few frames ahead and sending the one or two drags whose easing
//         carries the reticle onto the mark, and fires in that frame, as soon as the rifle is ready
//         and the bullet's arc is clear of everyone else, a hostage by a margin (a shot that
//         could touch her waits for one that cannot). A target with one chance, who gets away
//         at any shot she survives, it shoots only in the head, and only with a bullet whose
//         damage there covers her hit points. It never holds its breath, which would freeze
//         the reticle on the whole pixels. A runner crossing the view faster than those drags
//         follow it meets instead: it sets the view on his path ahead of him and times the shot
//         as he runs into the reticle. It swings to a target more than a degree off with the
//         scope out. Where the stage offers a vision aid it switches it on with a tap on its
//         button. It stops once the mission has its kills;
//   miss  fires one shot into the empty sky, then waits;
//   idle  never fires;
//   random presses whatever is on screen at random, menus and adverts too (see Monkey), drawn
//         from the run's seed.
class Autoplay {
public:
    enum class Mode { Win, Miss, Idle, Random };
    static std::optional<Mode> modeFromName(const std::string& name);

    explicit Autoplay(Mode mode, uint64_t seed = 1)
        : mode_(mode)
    {
        if (mode == Mode::Random)
            monkey_.emplace(seed);
    }

    // Before every frame: feeds this frame's touches into engine.input(). A house advert over
    // the scene (on the menu, a pause or a result screen) is closed first, with a click on its
    // close button as soon as it takes one; nothing else is played while it is up.
    void beforeFrame(Engine& engine);

    // Frames ahead that a shot is planned: beyond them the guess of the sway is worth little.
    static constexpr int kPlanFrames = 12;

private:
    enum class Phase { Play, Done };
    // The target's part to hit, seen this frame.
    struct Mark {
        glm::vec3 centre;
        // How far from the centre a bullet may pass and still hit it, with a margin.
        float allowedMiss;
    };
    // The aim over the coming frames: where the camera's yaw and pitch go if no further drag
    // is sent, and where they should be for a shot in each of them.
    struct Aim {
        glm::vec2 have;
        // How far what carries the player turns the view by the end of the coming frame.
        glm::vec2 carriedTurn;
        std::array<glm::vec2, kPlanFrames> coasting;
        std::array<glm::vec2, kPlanFrames> wanted;
        // Of a shot in the coming frame.
        glm::vec3 muzzle;
        glm::vec3 direction;
        float distance;
        float flightSeconds;
    };

    // True while a house advert is up, or its close button is being clicked.
    bool closeAdvert(Engine& engine);
    void drive(Engine& engine, ViewCamera& camera);
    void playToWin(Engine& engine, ViewCamera& camera);
    void playToMiss(Engine& engine, ViewCamera& camera);
    SceneObject* followTarget(Engine& engine, const ViewCamera& camera);
    void forgetMotionAcrossAJump(const glm::vec3& position);
    void turnToUrgentKiller(Engine& engine);
    bool reloadBeforeKillersHear(Engine& engine, const Gun& rifle);
    Mark markOn(Engine& engine, const SceneObject& target, const Collider& part);
    // Whether to go on with the target followed: alive, and not out of sight for long while
    // another target is in sight.
    bool keepsTarget(Engine& engine, const glm::vec3& eye);
    // The counted target to follow next: one in sight before one out of it, a runaway before
    // anyone else (he is soon gone), then the one nearest to the view.
    SceneObject* chooseTarget(Engine& engine, const ViewCamera& camera) const;
    Aim aimAt(Engine& engine, const ViewCamera& camera, const Gun& rifle, const FPSController& view,
        const Mark& mark) const;
    // Where to aim for a shot `ahead` seconds from now at a target falling under the physics.
    autoplay::Lead leadFalling(Engine& engine, const glm::vec3& muzzle, const Mark& mark,
        const PhysicsBody& body, const Gun& rifle, float ahead) const;
    void watchTheRide(Engine& engine, const ViewCamera& camera, const FPSController* view);
    float carrierYawRate(const FPSController& view) const;
    autoplay::Lead leadCrossing(Engine& engine, const glm::vec3& muzzle, const Mark& mark,
        const Gun& rifle, float ahead) const;
    bool readyToFire(Engine& engine, const Gun& rifle) const;
    static bool onMark(const Aim& aim, int frame, const Mark& mark);
    bool pathIsClear(Engine& engine, const Aim& aim, const Gun& rifle, const Mark& mark) const;
    // The traffic, and a getaway car, move on while the bullet flies: the arc must miss every
    // car where it will be by then, not only where it is.
    bool trafficIsClear(Engine& engine, const Aim& aim, const Gun& rifle) const;
    bool hostagesAreClear(Engine& engine, const Aim& aim, const Gun& rifle) const;
    bool chipMeetsTheBulletFirst(
        Engine& engine, const Aim& aim, const Gun& rifle, const HitZone& zone) const;
    bool heartMeetsTheBulletFirst(
        Engine& engine, const Aim& aim, const Gun& rifle, const HitZone& zone) const;
    const SceneObject* firstMetByTheLeadingBullet(
        Engine& engine, const Aim& aim, const Gun& rifle) const;
    glm::vec2 dragFor(Engine& engine, const Gun& rifle, const FPSController& view, const Aim& aim,
        const Mark& mark);
    static bool crossesFast(const Aim& aim, const glm::vec2& perPixel);
    glm::vec2 dragAlongFall(Engine& engine, const FPSController& view, const Aim& aim) const;
    static std::optional<glm::vec2> plannedDrag(Engine& engine, const FPSController& view,
        const Aim& aim, const Mark& mark, const glm::vec2& pixel);
    static bool outrunsThePlan(const Aim& aim, const glm::vec2& pixel, float carriedPerFrame);
    glm::vec2 dragToMeet(Engine& engine, const Gun& rifle, const FPSController& view,
        const Aim& aim, const Mark& mark, const glm::vec2& pixel);
    void turnToward(Engine& engine, const ViewCamera& camera, const glm::vec3& point);
    void movePad(Engine& engine, const glm::vec2& drag);
    void zoom(Engine& engine, float fraction);
    void tap(Engine& engine, const std::string& control);
    void releaseAll(Engine& engine);
    void switchOnVisionAid(Engine& engine);

    Mode mode_;
    std::optional<Monkey> monkey_;
    Phase phase_ = Phase::Play;
    bool missAimed_ = false;
    double missSince_ = -1.0;
    Ref<SceneObject> target_;
    autoplay::MotionTrack targetTrack_;
    // Game seconds since when the followed target has been out of sight; negative while in it.
    double outOfSightSince_ = -1.0;
    // Where the target followed was last frame, to tell a jump from a motion.
    std::optional<glm::vec3> lastSeen_;
    // The target crossed the view faster than planned drags follow, last frame.
    bool crossing_ = false;
    autoplay::MotionTrack eyeTrack_;
    // The heading of the rig the view turns on, a unit vector: it turns when the rig is carried
    // round (a circling cabin).
    autoplay::MotionTrack carrierTrack_;
    // Where the part to hit has been lately, from the target's own position: a firing killer's
    // head kicks about one place.
    struct PartSample {
        double time;
        glm::vec3 offset;
    };
    std::deque<PartSample> partTrack_;
    // A shot at the target is on its way until then: no second one before it lands.
    double shotLandsAt_ = -1.0;
    // The view waits on a crossing target's path for him to run into the reticle.
    bool waitingOnPath_ = false;
    bool padDown_ = false;
    // Pad fingers count up from here, one per touch-down.
    long padFingerId_ = 20000;
    glm::vec2 padFinger_ {0.0f};
    int shots_ = 0;
    // The reload key is down: it is let go in the next frame.
    bool reloadKeyDown_ = false;
    // Fingers on buttons and the slider, by control name; taps start with "tap:".
    std::unordered_map<std::string, long> held_;
    // Where the finger tapping the vision aid's button is down, to lift it there.
    std::optional<glm::vec2> aidFinger_;
    // Where the finger clicking an advert's close button is down, to lift it there.
    std::optional<glm::vec2> advertFinger_;
};
