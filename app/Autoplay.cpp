#include "app/Autoplay.h"

#include "characters/EnemyRunAway1.h"
#include "characters/EnemyRunningAway.h"
#include "characters/EnemySniper.h"
#include "characters/GangsterCar.h"
#include "characters/GangsterOutOfCar.h"
#include "characters/Hostage.h"
#include "characters/OnlyStandingEnemy.h"
#include "characters/killerScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "effects/CameraPlayController.h"
#include "engine/Engine.h"
#include "engine/input/Key.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "services/HouseAdvert.h"
#include "vehicles/AICarScript.h"
#include "weapon/Bullet.h"
#include "weapon/FPSController.h"
#include "weapon/FPSInputController.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <tuple>

namespace autoplay {

Lead leadFor(const glm::vec3& muzzle, const glm::vec3& target, const glm::vec3& velocity,
    float speed, float gravity, float delaySeconds)
{
    // Each round moves the meeting point by the target's travel in the change of flight time,
    // far less than the change itself at any speed a man or a car has: a few rounds settle it.
    constexpr int kRounds = 6;
    const auto heldOver = [gravity](const glm::vec3& point, float t) {
        return point + glm::vec3(0.0f, 0.5f * gravity * t * t, 0.0f);
    };
    float flight = glm::length(target - muzzle) / speed;
    for (int i = 0; i < kRounds; ++i)
        flight = glm::length(heldOver(target + velocity * (delaySeconds + flight), flight) - muzzle)
            / speed;
    return {heldOver(target + velocity * (delaySeconds + flight), flight), flight};
}

Lead leadForStepped(const glm::vec3& muzzle, const glm::vec3& target, const glm::vec3& velocity,
    float speed, float gravity, float firstCast, float step)
{
    constexpr int kRounds = 6;
    // The bullet meets him in the cast that covers its flight time, which sees his pose of that
    // cast's start.
    const auto seenAt = [&](float flight) {
        const float casts = std::floor(flight / step);
        return target + velocity * (firstCast + casts * step);
    };
    const auto heldOver = [gravity](const glm::vec3& point, float t) {
        return point + glm::vec3(0.0f, 0.5f * gravity * t * t, 0.0f);
    };
    float flight = glm::length(target - muzzle) / speed;
    for (int i = 0; i < kRounds; ++i)
        flight = glm::length(heldOver(seenAt(flight), flight) - muzzle) / speed;
    return {heldOver(seenAt(flight), flight), flight};
}

void MotionTrack::add(double time, const glm::vec3& position)
{
    if (!samples_.empty() && time <= samples_.back().time)
        samples_.pop_back();
    samples_.push_back({time, position});
    while (samples_.size() > 2 && samples_.back().time - samples_.front().time > kWindowSeconds)
        samples_.pop_front();
}

glm::vec3 MotionTrack::velocity() const
{
    if (samples_.size() < 2)
        return glm::vec3(0.0f);
    double meanTime = 0.0;
    glm::dvec3 meanPosition(0.0);
    for (const Sample& s : samples_) {
        meanTime += s.time;
        meanPosition += glm::dvec3(s.position);
    }
    const double n = static_cast<double>(samples_.size());
    meanTime /= n;
    meanPosition /= n;
    double spread = 0.0;
    glm::dvec3 together(0.0);
    for (const Sample& s : samples_) {
        const double dt = s.time - meanTime;
        spread += dt * dt;
        together += dt * (glm::dvec3(s.position) - meanPosition);
    }
    return spread > 0.0 ? glm::vec3(together / spread) : glm::vec3(0.0f);
}

bool MotionTrack::steady(float tolerance) const
{
    // Nine tenths: frame times need not fall on the window's ends.
    if (samples_.size() < 2 || samples_.back().time - samples_.front().time < 0.9 * kWindowSeconds)
        return false;
    const glm::vec3 v = velocity();
    const Sample& last = samples_.back();
    return std::all_of(samples_.begin(), samples_.end(), [&](const Sample& s) {
        const glm::vec3 fitted = last.position - v * static_cast<float>(last.time - s.time);
        return glm::distance(fitted, s.position) <= tolerance;
    });
}

namespace {

float distanceToSegment(const glm::vec3& point, const glm::vec3& from, const glm::vec3& to)
{
    const glm::vec3 along = to - from;
    const float lengthSquared = glm::dot(along, along);
    const float share = lengthSquared > 0.0f
        ? std::clamp(glm::dot(point - from, along) / lengthSquared, 0.0f, 1.0f)
        : 0.0f;
    return glm::distance(point, from + share * along);
}

} // namespace

bool flightClearOf(const Flight& flight, const std::vector<Crossing>& crossings)
{
    const float step = flight.stepSeconds;
    const glm::vec3 g(0.0f, -flight.gravity, 0.0f);
    glm::vec3 at = flight.muzzle;
    glm::vec3 velocity = flight.direction * flight.speed;
    for (float flown = 0.0f; flown < flight.flightSeconds + step; flown += step) {
        const glm::vec3 next = at + velocity * step + 0.5f * g * step * step;
        // Each crossing where it is halfway through this step, widened by its travel in half a
        // step either way.
        const float when = flight.delaySeconds + flown + 0.5f * step;
        for (const Crossing& c : crossings) {
            const float reach = c.radius + 0.5f * step * glm::length(c.velocity);
            if (distanceToSegment(c.centre + c.velocity * when, at, next) < reach)
                return false;
        }
        at = next;
        velocity += g * step;
    }
    return true;
}

} // namespace autoplay

namespace {

constexpr long kVisionAidFinger = 9001;
constexpr long kSliderFinger = 9002;
constexpr long kFirstButtonFinger = 9003;
// Apart from the button fingers, which count up from kFirstButtonFinger + 1000 to 1000 more.
constexpr long kAdvertFinger = 8001;
constexpr float kMaxDragPixels = 40.0f;
constexpr int kPlanFrames = Autoplay::kPlanFrames;
// The largest drag of a planned shot: a larger one swings the view too fast to time.
constexpr int kPlanPixels = 2;

// The player may have moved reload off R; it keeps at least one key.
Key reloadKey(Engine& engine)
{
    return engine.input().bindings().keys("reload").front();
}
// The plan is followed only from this close, in pixels of drag; farther off the view is turned.
constexpr float kPlanFromPixels = 3.0f;
// Degrees off the shot's aim beyond which the view swings with the scope out: the target is out
// of the scope's view at full zoom (4 degrees across) by more than half a view. Nearer, zooming
// out and in again costs more than the turn (three killers a few metres apart are shot scoped).
constexpr float kSwingDegrees = 6.0f;
// Pixels a frame the shot's aim crosses the view at, beyond which the target is met, not chased.
constexpr float kCrossingPixelsPerFrame = 3.0f;
// How far along his coming frames' path, at least, the view waits for a crossing target: it
// needs those frames to come to rest.
constexpr float kMeetShareFrom = 0.6f;
// Of the allowed miss, what each axis of a planned shot may take.
constexpr float kPlanShareOfMiss = 0.6f;
// Of a part's own size, how far off its centre a bullet may pass: the rest is for what cannot
// be foreseen (a limb's swing, a stumble).
constexpr float kAllowedMissShare = 0.5f;
// Metres beside the planned arc that must be clear as well: a head's radius.
constexpr float kGrazeMargin = 0.12f;
// Metres between two frames' poses of a target beyond which he has jumped rather than moved:
// 300 m/s at 60 frames a second, far above any runner's, car's or train's speed.
constexpr float kJumpMetres = 5.0f;
// Metres a watched target may stray from one steady motion and still be led.
constexpr float kSteadyMotion = 0.03f;
// Seconds past a shot's foreseen landing before the next one at the same target: its result
// shows by then.
constexpr double kLandingMargin = 0.1;
// Metres toward the shooter, at least, that a chip is from its carrier's middle: on his near
// side, clear of his legs.
constexpr float kChipNearSide = 0.15f;
// Degrees off the line to the shooter that a heart guard may face and still show his heart
// clear of his swinging arms.
constexpr float kFacingDegrees = 45.0f;
// Seconds of the firing killer's kick, the motion his aimed part is averaged over.
constexpr double kKickSeconds = 0.6;
// Seconds of shooting time by which another alert killer must be nearer to killing the player
// before the one followed gives way to him: about one working of the bolt.
constexpr float kUrgencyMargin = 1.0f;
// Metres the bullet's arc keeps from every part of a hostage, beyond the part itself: her
// breathing and a shot a little off its plan must not put the bullet in her.
constexpr float kHostageMargin = 0.25f;
// Seconds a followed target may be out of sight before another in sight is taken instead: a
// man passing behind a post is kept.
constexpr double kOutOfSightSeconds = 1.0;
// Metres past the part's centre that a look for it reaches: through the part, not beyond.
constexpr float kSightPastPart = 0.3f;
// Characters that must never be shot to win: their deaths fail the mission or are accidents.
constexpr const char* kInnocentClasses[] = {"PeopleScript", "Woman", "ManDScript", "Hostage"};

template <class T>
std::vector<T*> allInScene(Scene& scene)
{
    std::vector<T*> found = scene.findAllBehaviours<T>();
    std::erase_if(found, [](T* b) { return !b->enabled(); });
    return found;
}

SceneObject* control(Scene& scene, const std::string& name)
{
    for (TouchPad* pad : allInScene<TouchPad>(scene))
        if (pad->controlName == name)
            return &pad->object();
    for (TouchButton* button : allInScene<TouchButton>(scene))
        if (button->controlName == name)
            return &button->object();
    return nullptr;
}

ViewCamera* viewCamera(Scene& scene)
{
    ViewCamera* first = nullptr;
    for (ViewCamera* c : allInScene<ViewCamera>(scene)) {
        if (c->object().name() == "FPSCamera")
            return c;
        if (!first || c->depth < first->depth)
            first = c;
    }
    return first;
}

Gun* currentRifle(Scene& scene)
{
    const GunHanddle* rack = scene.findBehaviour<GunHanddle>();
    return rack ? rack->CurrentGun.get() : nullptr;
}

// Yaw (from +z toward +x) and pitch (up), in degrees.
glm::vec2 anglesOf(const glm::vec3& direction)
{
    const glm::vec3 d = glm::normalize(direction);
    return {
        glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f)))};
}

glm::vec3 directionOf(const glm::vec2& angles)
{
    const float yaw = glm::radians(angles.x);
    const float pitch = glm::radians(angles.y);
    return {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
}

float wrapDegrees(float d)
{
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    return d;
}

glm::vec2 wholePixels(const glm::vec2& p)
{
    return glm::round(p);
}

glm::vec2 centreOf(const Rect& r)
{
    return {r.x + r.width / 2, r.y + r.height / 2};
}

bool innocent(Engine& engine, const SceneObject& character)
{
    if (character.compareTag("people"))
        return true;
    for (const char* name : kInnocentClasses)
        if (const BehaviourClass* cls = engine.registry().find(name);
            cls && character.findBehaviour(*cls))
            return true;
    return false;
}

// A traffic car, or a part of one: never a target, whatever it carries.
bool partOfTraffic(const SceneObject& o)
{
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->getBehaviour<AICarScript>())
            return true;
    return false;
}

// How far from its centre a shape reaches, at most, in any direction.
float outerRadius(const ColliderShape& shape)
{
    if (shape.kind == ColliderShape::Kind::Box)
        return 0.5f * glm::length(shape.size);
    return std::max(shape.size.x, 0.5f * shape.size.y);
}

// A sphere round every solid part of a car, moving at `velocity`.
autoplay::Crossing crossingOf(SceneObject& car, const glm::vec3& velocity)
{
    const std::vector<Collider*> parts = car.getBehavioursInChildren<Collider>();
    glm::vec3 centre = car.position();
    if (!parts.empty()) {
        centre = glm::vec3(0.0f);
        for (const Collider* part : parts)
            centre += part->placement(part->shape()).position;
        centre /= static_cast<float>(parts.size());
    }
    float radius = 0.0f;
    for (const Collider* part : parts) {
        const ColliderShape shape = part->shape();
        radius = std::max(
            radius, glm::distance(centre, part->placement(shape).position) + outerRadius(shape));
    }
    return {centre, velocity, radius};
}

// A traffic car drives straight on along its heading, or not at all once it stands at the end of
// its route.
autoplay::Crossing crossingOf(AICarScript& car)
{
    const glm::vec3 velocity
        = car.leaving() ? glm::vec3(0.0f) : car.object().forward() * car.carSpeed;
    return crossingOf(car.object(), velocity);
}

// The boss's getaway car while it drives along its heading: it may come between the rifle and
// the boss while the bullet flies. Standing, waiting for him or at the getaway point, it is a
// wall like any other, which the arcs themselves meet.
bool driving(const GangsterCar& car)
{
    return !car.waitingForHim() && car.wayPoint() != GangsterCar::kArrived;
}

autoplay::Crossing crossingOf(GangsterCar& car)
{
    return crossingOf(car.object(), car.object().forward() * GangsterCar::kDrivingSpeed);
}

bool alive(const SceneObject& character)
{
    const DamageManager* health = character.getBehaviour<DamageManager>();
    return health && health->hp >= 1 && character.activeInHierarchy();
}

// A part of a living enemy, any the autoplay might follow: a bullet grazing him instead of the
// one aimed at does no harm.
bool partOfAnEnemy(Engine& engine, const SceneObject& part)
{
    for (const SceneObject* at = &part; at; at = at->parent())
        if (at->getBehaviour<DamageManager>())
            return alive(*at) && !innocent(engine, *at) && !partOfTraffic(*at);
    return false;
}

bool missionHasItsKills(Scene& scene)
{
    const SceneObject* holder = scene.findWithTag("GameController");
    const GameController* mission = holder ? holder->getBehaviour<GameController>() : nullptr;
    return mission
        && (mission->resultShown() || mission->criminalsKilled >= mission->criminalsToKill);
}

// The part to put the bullet in: the heart or the chip where the character has one, else the
// head, where one bullet of any rifle kills.
const HitZone* zoneToHit(SceneObject& character)
{
    const std::vector<HitZone*> zones = character.getBehavioursInChildren<HitZone>();
    for (HitZone* z : zones)
        if (dynamic_cast<Hit_Heart*>(z) || dynamic_cast<Hit_Chip*>(z))
            return z;
    for (HitZone* z : zones)
        if (dynamic_cast<Hit_Head*>(z))
            return z;
    return zones.empty() ? nullptr : zones.front();
}

// Seconds before the character kills the player: an enemy sniper's countdown. Those who never
// do have all the time in the world.
float secondsToKillThePlayer(const SceneObject& character)
{
    const EnemySniper* sniper = character.getBehaviour<EnemySniper>();
    if (!sniper || sniper->isDead || sniper->isGameOver)
        return std::numeric_limits<float>::infinity();
    return sniper->timeToKillTimer;
}

// A target who gets away at any shot that leaves her alive.
bool oneChance(const SceneObject& character)
{
    const OnlyStandingEnemy* enemy = character.getBehaviour<OnlyStandingEnemy>();
    return enemy && enemy->isGameOverOnFire;
}

// Whether a bullet of the rifle into the zone kills the character for certain: on a one-chance
// target only a head shot whose damage covers her hit points will do. Any other target can be
// shot again.
bool surelyKills(const SceneObject& character, const HitZone& zone, const Gun& rifle)
{
    if (!oneChance(character))
        return true;
    SceneObject* shot = rifle.Bullets.get();
    const Bullet* bullet = shot ? shot->getBehaviourInChildren<Bullet>() : nullptr;
    const DamageManager* health = character.getBehaviour<DamageManager>();
    return bullet && health && dynamic_cast<const Hit_Head*>(&zone)
        && zone.damageFor(bullet->Damage) >= health->hp;
}

// What shows a character's walk: a courier brought by car walks as his model, while his root
// stands where the scene put him.
const SceneObject& walkingBody(const SceneObject& character)
{
    const GangsterOutOfCar* courier = character.getBehaviour<GangsterOutOfCar>();
    const SceneObject* man = courier ? courier->manInChild.get() : nullptr;
    return man ? *man : character;
}

// The body of a target that comes down under the physics, not by its own steps: a man under a
// canopy, whose root's body falls. Null for anyone else.
const PhysicsBody* fallingBody(const SceneObject& character)
{
    const PhysicsBody* body = character.getBehaviour<PhysicsBody>();
    return body && body->isActiveAndEnabled() && !body->isKinematic ? body : nullptr;
}

// When the pose of a target was taken: the last physics step's for one falling under the
// physics, which the frames between steps do not move; the frame's for anyone else.
double poseTime(const Engine& engine, const SceneObject& character)
{
    return fallingBody(character) ? engine.time().fixedTime() : engine.time().time();
}

// Physics time once the steps due by `frameEnd` (scaled seconds) have been taken.
double stepsDoneBy(const GameTime& time, double frameEnd)
{
    // A little under a whole step still counts: the backlog is summed in floats.
    constexpr double kBacklogSlack = 1e-4;
    const double step = time.fixedDeltaTime();
    const double due = std::floor((frameEnd - time.fixedTime()) / step + kBacklogSlack);
    return time.fixedTime() + step * std::max(due, 0.0);
}

// A runaway runs straight out of sight and does not come back.
bool runsAway(const SceneObject& character)
{
    return character.getBehaviour<EnemyRunAway1>() || character.getBehaviour<EnemyRunningAway>();
}

// Whether the straight line from the eye to the part to hit meets the character first: not a
// wall, a building or someone else.
bool inSight(Engine& engine, const glm::vec3& eye, SceneObject& character)
{
    const HitZone* zone = zoneToHit(character);
    const Collider* part = zone ? zone->object().getBehaviour<Collider>() : nullptr;
    if (!part)
        return false;
    const glm::vec3 toPart = part->placement(part->shape()).position - eye;
    RayHit hit;
    if (!engine.scene()->physics().raycast(eye, toPart, glm::length(toPart) + kSightPastPart, hit,
            PhysicsWorld::RayTargets::NotMovers))
        return false;
    return hit.object == &character || hit.object->isDescendantOf(character);
}

// For a bullet that leaves `ahead` seconds from now, the seconds from now to the moment whose
// pose of a man moved in frames its cast at `flight` seconds meets: the end of the frame before
// the one that took the step before that cast, when the physics last placed him.
float seenAfter(const GameTime& time, float ahead, float flight)
{
    // A little under a whole frame still counts, as for the steps.
    constexpr double kFrameSlack = 1e-4;
    const double now = time.time();
    const double frame = time.deltaTime();
    const double step = time.fixedDeltaTime();
    const double firstCast = stepsDoneBy(time, now + ahead) + step;
    const double before = firstCast + (std::floor(flight / step) - 1.0) * step;
    const double tookIt = now + std::ceil((before - now) / frame - kFrameSlack) * frame;
    return static_cast<float>(tookIt - frame - now);
}

// Whether `part` is on the side of `body` that faces the shooter, by kChipNearSide at least.
bool onTheNearSide(const SceneObject& body, const SceneObject& part, const glm::vec3& shooter)
{
    const glm::vec3 toShooter = shooter - body.position();
    const glm::vec3 level(toShooter.x, 0.0f, toShooter.z);
    if (glm::length(level) < kChipNearSide)
        return false;
    return glm::dot(part.position() - body.position(), glm::normalize(level)) >= kChipNearSide;
}

// Whether `body` faces `shooter` within kFacingDegrees, on the level.
bool facesTheShooter(const SceneObject& body, const glm::vec3& shooter)
{
    const glm::vec3 toShooter = shooter - body.position();
    const glm::vec3 level(toShooter.x, 0.0f, toShooter.z);
    const glm::vec3 ahead(body.forward().x, 0.0f, body.forward().z);
    if (glm::length(level) <= 0.0f || glm::length(ahead) <= 0.0f)
        return false;
    return glm::dot(glm::normalize(level), glm::normalize(ahead))
        >= std::cos(glm::radians(kFacingDegrees));
}

// How far from its centre a shape is, at least, in any direction.
float innerRadius(const ColliderShape& shape)
{
    if (shape.kind == ColliderShape::Kind::Box)
        return 0.5f * std::min({shape.size.x, shape.size.y, shape.size.z});
    return shape.size.x;
}

// A sphere round every solid part of a character standing where it is, widened by `margin`.
std::vector<autoplay::Crossing> partsOf(SceneObject& character, float margin)
{
    std::vector<autoplay::Crossing> parts;
    for (const Collider* part : character.getBehavioursInChildren<Collider>()) {
        const ColliderShape shape = part->shape();
        parts.push_back(
            {part->placement(shape).position, glm::vec3(0.0f), outerRadius(shape) + margin});
    }
    return parts;
}

struct Ballistics {
    float speed = 850.0f;
    float gravity = 9.81f;
};

Ballistics ballisticsOf(const Gun& rifle)
{
    SceneObject* shot = rifle.Bullets.get();
    const Bullet* bullet = shot ? shot->getBehaviourInChildren<Bullet>() : nullptr;
    return bullet ? Ballistics {std::max(bullet->Speed, 1.0f), bullet->Gravity} : Ballistics {};
}

// The camera's yaw and pitch after each of the coming frames if no further drag is sent: the
// view's own steps, from where it is and what it was told. It covers its share of the way to
// its goal every frame; the drag already sent moves the goal in the first of them, the sway in
// every one (its next increment guessed as its last, which eases toward a random goal a
// hundredth of the way a frame), and the kick dies away.
std::array<glm::vec2, kPlanFrames> coastingTurn(
    const FPSController& view, const glm::vec2& have, float timeScale)
{
    const float follow
        = view.delayMouse > 0.0f ? std::clamp(timeScale / view.delayMouse, 0.0f, 1.0f) : 1.0f;
    glm::vec2 turn {view.rotationX, view.rotationY};
    glm::vec2 goal {view.rotationXtemp, view.rotationYtemp};
    glm::vec2 sway {view.noisedeltaX, view.noisedeltaY};
    float breath = view.breathHolderVal;
    float kick = view.stunY;
    glm::vec2 look {view.mouseDirection.x * view.sensitivityX * view.sensitivityXMult,
        view.mouseDirection.y * view.sensitivityY * view.sensitivityYMult};
    const glm::vec2 from {turn.x, turn.y + kick};
    std::array<glm::vec2, kPlanFrames> angles {};
    for (glm::vec2& a : angles) {
        kick *= 0.95f;
        sway *= 1.0f - timeScale / 100.0f;
        goal += sway * breath + look;
        goal.y = std::clamp(goal.y, view.minimumY, view.maximumY);
        look = glm::vec2(0.0f);
        turn += (goal - turn) * follow;
        turn.y = std::clamp(turn.y, view.minimumY, view.maximumY);
        breath += (view.breathHolderValtarget - breath) / 10.0f;
        a = have + glm::vec2(turn.x, turn.y + kick) - from;
    }
    return angles;
}

// How far the view still turns, once it has caught up with every drag sent and the kick is
// gone.
glm::vec2 owedTurn(const FPSController& view)
{
    const glm::vec2 look {view.mouseDirection.x * view.sensitivityX * view.sensitivityXMult,
        view.mouseDirection.y * view.sensitivityY * view.sensitivityYMult};
    return {view.rotationXtemp + look.x - view.rotationX,
        view.rotationYtemp + look.y - view.rotationY - view.stunY};
}

// Degrees of turn a pixel of drag on the aiming pad gives, from the pad's, the input mapping's
// and the view's sensitivities; none without the pad.
std::optional<glm::vec2> degreesPerPixel(Engine& engine, const FPSController& view)
{
    SceneObject* padObject = control(*engine.scene(), "TouchpadGun");
    const FPSInputController* input = view.object().getBehaviour<FPSInputController>();
    if (!padObject || !input)
        return std::nullopt;
    const TouchPad& pad = *padObject->getBehaviour<TouchPad>();
    const float perPixel = pad.sensitivity / UiLayout::scaleOf(*padObject, engine.screenSize())
        * input->lookPerPadUnit();
    const glm::vec2 degrees {perPixel * view.sensitivityX * view.sensitivityXMult,
        perPixel * view.sensitivityY * view.sensitivityYMult};
    if (degrees.x <= 0.0f || degrees.y <= 0.0f)
        return std::nullopt;
    return degrees;
}

// The whole pixels of drag nearest to a turn of `degrees`, as far as one frame's drag goes.
glm::vec2 wholeDrag(const glm::vec2& degrees, const glm::vec2& perPixel)
{
    return glm::clamp(glm::round(glm::vec2(wrapDegrees(degrees.x), degrees.y) / perPixel),
        glm::vec2(-kMaxDragPixels), glm::vec2(kMaxDragPixels));
}

// One axis of the aim over the coming frames, in degrees.
struct AxisCourse {
    std::array<float, kPlanFrames> coasting;
    std::array<float, kPlanFrames> wanted;
    float pixel;
    // reach[m]: the share of a drag the view has turned m frames after the drag was sent.
    std::array<float, kPlanFrames + 1> reach;
};

struct AxisDrags {
    float miss;
    // The drag to send now, in pixels.
    float now;
};

// The whole-pixel drags, at most two and sent before `frame`, that bring the axis nearest to
// what is wanted after that frame: the view eases toward a new goal, passing on its way through
// angles that no whole pixel reaches by itself.
AxisDrags dragsFor(const AxisCourse& axis, int frame)
{
    const float need = axis.wanted[frame] - axis.coasting[frame];
    AxisDrags best {std::abs(need), 0.0f};
    const auto consider = [&](float miss, float now) {
        if (miss < best.miss - 1e-6f)
            best = {miss, now};
    };
    for (int first = 0; first < frame; ++first)
        for (int a = -kPlanPixels; a <= kPlanPixels; ++a) {
            if (a == 0)
                continue;
            const float left = need - a * axis.pixel * axis.reach[frame - first];
            const float now = first == 0 ? static_cast<float>(a) : 0.0f;
            consider(std::abs(left), now);
            for (int second = first + 1; second < frame; ++second)
                for (int b = -kPlanPixels; b <= kPlanPixels; ++b)
                    if (b != 0)
                        consider(std::abs(left - b * axis.pixel * axis.reach[frame - second]), now);
        }
    return best;
}

} // namespace

std::optional<Autoplay::Mode> Autoplay::modeFromName(const std::string& name)
{
    if (name == "win")
        return Mode::Win;
    if (name == "miss")
        return Mode::Miss;
    if (name == "idle")
        return Mode::Idle;
    if (name == "random")
        return Mode::Random;
    return std::nullopt;
}

void Autoplay::beforeFrame(Engine& engine)
{
    if (monkey_) {
        monkey_->beforeFrame(engine);
        return;
    }
    if (closeAdvert(engine))
        return;
    Scene* scene = engine.scene();
    ViewCamera* camera = scene ? viewCamera(*scene) : nullptr;
    if (!camera || mode_ == Mode::Idle)
        return;
    drive(engine, *camera);
}

bool Autoplay::closeAdvert(Engine& engine)
{
    if (advertFinger_) {
        engine.input().fingerUp(kAdvertFinger, *advertFinger_);
        advertFinger_.reset();
        return true;
    }
    Scene* scene = engine.scene();
    const HouseAdvert* advert = scene ? scene->findBehaviour<HouseAdvert>() : nullptr;
    if (!advert)
        return false;
    if (advert->closable() && advert->closeButton) {
        const Rect r = UiLayout::rectOf(advert->closeButton->object(), engine.screenSize());
        advertFinger_ = wholePixels(centreOf(r));
        engine.input().fingerDown(kAdvertFinger, *advertFinger_);
    }
    return true;
}

void Autoplay::drive(Engine& engine, ViewCamera& camera)
{
    // Taps last one frame: lift what was tapped last frame.
    for (auto it = held_.begin(); it != held_.end();)
        if (it->first.rfind("tap:", 0) == 0) {
            engine.input().fingerUp(it->second, engine.input().mousePosition());
            it = held_.erase(it);
        } else {
            ++it;
        }
    if (reloadKeyDown_) {
        engine.input().keyEvent(reloadKey(engine), false);
        reloadKeyDown_ = false;
    }
    if (phase_ == Phase::Done)
        return;
    if (mode_ == Mode::Win)
        playToWin(engine, camera);
    else
        playToMiss(engine, camera);
}

void Autoplay::playToMiss(Engine& engine, ViewCamera& camera)
{
    const SceneObject& eye = camera.object();
    const glm::vec2 now = anglesOf(eye.forward());
    if (missSince_ < 0.0)
        missSince_ = engine.time().time();
    // Up into the sky, well clear of anything on the ground, then one shot.
    const glm::vec2 up {now.x, std::min(now.y + 30.0f, 60.0f)};
    turnToward(engine, camera, eye.position() + 100.0f * directionOf(up));
    missAimed_ = missAimed_ || now.y > 25.0f || engine.time().time() - missSince_ > 3.0;
    const Gun* rifle = currentRifle(*engine.scene());
    if (missAimed_ && rifle && rifle->canFire()) {
        tap(engine, "ButtonShoot");
        releaseAll(engine);
        phase_ = Phase::Done;
    }
}

void Autoplay::playToWin(Engine& engine, ViewCamera& camera)
{
    Scene& scene = *engine.scene();
    if (missionHasItsKills(scene)) {
        releaseAll(engine);
        phase_ = Phase::Done;
        return;
    }
    switchOnVisionAid(engine);
    const FPSController* view = scene.findBehaviour<FPSController>();
    watchTheRide(engine, camera, view);
    SceneObject* target = followTarget(engine, camera);
    const Gun* rifle = currentRifle(scene);
    const HitZone* zone = target ? zoneToHit(*target) : nullptr;
    const Collider* part = zone ? zone->object().getBehaviour<Collider>() : nullptr;
    if (!rifle || !view || !part) {
        zoom(engine, 1.0f);
        return;
    }
    const Mark mark = markOn(engine, *target, *part);
    const Aim aim = aimAt(engine, camera, *rifle, *view, mark);
    // Scoped in, the view turns a few degrees a second: a long swing to the next target is made
    // with the scope out, as a player makes it.
    zoom(engine, glm::length(aim.wanted[0] - aim.have) > kSwingDegrees ? 0.0f : 1.0f);
    const std::optional<glm::vec2> pixel = degreesPerPixel(engine, *view);
    crossing_ = pixel && crossesFast(aim, *pixel);
    movePad(engine, dragFor(engine, *rifle, *view, aim, mark));
    if (reloadBeforeKillersHear(engine, *rifle))
        return;
    if (!readyToFire(engine, *rifle) || !onMark(aim, 0, mark)
        || !pathIsClear(engine, aim, *rifle, mark) || !trafficIsClear(engine, aim, *rifle)
        || !hostagesAreClear(engine, aim, *rifle)
        || !chipMeetsTheBulletFirst(engine, aim, *rifle, *zone)
        || !heartMeetsTheBulletFirst(engine, aim, *rifle, *zone)
        || !surelyKills(*target, *zone, *rifle))
        return;
    tap(engine, "ButtonShoot");
    ++shots_;
    shotLandsAt_
        = engine.time().time() + engine.time().deltaTime() + aim.flightSeconds + kLandingMargin;
}

// The target followed: the same one until it is dead or gone, or long out of sight while
// another is in it; then the next one chooseTarget gives. Its body's motion is watched from the
// moment it is chosen.
SceneObject* Autoplay::followTarget(Engine& engine, const ViewCamera& camera)
{
    turnToUrgentKiller(engine);
    if (!keepsTarget(engine, camera.object().position())) {
        SceneObject* chosen = chooseTarget(engine, camera);
        if (chosen != target_.get()) {
            target_ = Ref<SceneObject>(chosen);
            targetTrack_.clear();
            partTrack_.clear();
            waitingOnPath_ = false;
            lastSeen_.reset();
            shotLandsAt_ = -1.0;
        }
        outOfSightSince_ = -1.0;
    }
    if (SceneObject* target = target_.get()) {
        const SceneObject& body = walkingBody(*target);
        forgetMotionAcrossAJump(body.position());
        targetTrack_.add(poseTime(engine, body), body.position());
        return target;
    }
    return nullptr;
}

// A target that jumps (a repeating train put back at the start of its run, its riders with it)
// has not moved at the speed of the jump: what was seen before it says nothing of his motion
// after it, and the speed is measured afresh.
void Autoplay::forgetMotionAcrossAJump(const glm::vec3& position)
{
    if (lastSeen_ && glm::distance(*lastSeen_, position) > kJumpMetres) {
        targetTrack_.clear();
        partTrack_.clear();
    }
    lastSeen_ = position;
}

// A killer who is shooting kills the player when his time runs out, whoever else is still to
// be shot: the followed target gives way to the alert killer with the least time left, unless
// it is one already and has no more than a bolt's time more than he.
void Autoplay::turnToUrgentKiller(Engine& engine)
{
    const killerScript* urgent = nullptr;
    for (const killerScript* k : allInScene<killerScript>(*engine.scene()))
        if (k->state == killerScript::STATE_ALERT && alive(k->object())
            && (!urgent || k->ShootingTimer < urgent->ShootingTimer))
            urgent = k;
    if (!urgent || &urgent->object() == target_.get())
        return;
    const SceneObject* followed = target_.get();
    const killerScript* current = followed ? followed->getBehaviour<killerScript>() : nullptr;
    if (current && current->state == killerScript::STATE_ALERT && alive(*followed)
        && current->ShootingTimer - urgent->ShootingTimer <= kUrgencyMargin)
        return;
    target_ = Ref<SceneObject>(&urgent->object());
    lastSeen_.reset();
    targetTrack_.clear();
    partTrack_.clear();
    shotLandsAt_ = -1.0;
    waitingOnPath_ = false;
}

// Killers who have not heard a shot yet stand still for as long as the rifle is quiet: with
// fewer rounds left than there are of them, the magazine is filled now, not under their fire.
bool Autoplay::reloadBeforeKillersHear(Engine& engine, const Gun& rifle)
{
    int unalerted = 0;
    for (const killerScript* k : allInScene<killerScript>(*engine.scene())) {
        if (k->state == killerScript::STATE_ALERT)
            return false;
        unalerted += k->state == killerScript::STATE_NORMAL && alive(k->object()) ? 1 : 0;
    }
    if (rifle.AmmoIn + rifle.Clip >= unalerted || rifle.gunState != Gun::Ready)
        return false;
    engine.input().keyEvent(reloadKey(engine), true);
    reloadKeyDown_ = true;
    return true;
}

// The part to put the bullet in, seen this frame. A firing killer kicks with every shot, and
// the kick is quicker than the view can follow: his part is aimed at where it has been on
// average over a kick, from where he is now. A bullet within the allowed miss of that place
// is within the part at any moment of the kick.
Autoplay::Mark Autoplay::markOn(Engine& engine, const SceneObject& target, const Collider& part)
{
    const ColliderShape shape = part.shape();
    const Mark seen {part.placement(shape).position, kAllowedMissShare * innerRadius(shape)};
    const killerScript* killer = target.getBehaviour<killerScript>();
    if (!killer || killer->state == killerScript::STATE_DIE)
        return seen;
    const double now = engine.time().time();
    if (!partTrack_.empty() && now <= partTrack_.back().time)
        partTrack_.pop_back();
    partTrack_.push_back({now, seen.centre - target.position()});
    while (partTrack_.size() > 1 && now - partTrack_.front().time > kKickSeconds)
        partTrack_.pop_front();
    glm::vec3 mean(0.0f);
    for (const PartSample& s : partTrack_)
        mean += s.offset;
    return {target.position() + mean / static_cast<float>(partTrack_.size()), seen.allowedMiss};
}

bool Autoplay::keepsTarget(Engine& engine, const glm::vec3& eye)
{
    SceneObject* kept = target_.get();
    const DamageManager* health = kept ? kept->getBehaviour<DamageManager>() : nullptr;
    if (!health || health->hp < 1 || !kept->activeInHierarchy())
        return false;
    const double now = engine.time().time();
    if (inSight(engine, eye, *kept)) {
        outOfSightSince_ = -1.0;
        return true;
    }
    if (outOfSightSince_ < 0.0)
        outOfSightSince_ = now;
    return now - outOfSightSince_ < kOutOfSightSeconds;
}

SceneObject* Autoplay::chooseTarget(Engine& engine, const ViewCamera& camera) const
{
    const glm::vec3 eye = camera.object().position();
    const glm::vec2 view = anglesOf(camera.object().forward());
    SceneObject* chosen = nullptr;
    // Lower is better: out of sight counts most, then the seconds before he kills the player (an
    // enemy sniper's countdown), then not being a runaway, then the angle.
    constexpr float kNever = std::numeric_limits<float>::infinity();
    std::tuple<bool, float, bool, float> best {true, kNever, true, 1e9f};
    for (DamageManager* dm : allInScene<DamageManager>(*engine.scene())) {
        SceneObject& character = dm->object();
        if (dm->hp < 1 || innocent(engine, character) || partOfTraffic(character))
            continue;
        const glm::vec2 to = anglesOf(character.position() - eye);
        const std::tuple<bool, float, bool, float> rank {!inSight(engine, eye, character),
            secondsToKillThePlayer(character), !runsAway(character),
            std::hypot(wrapDegrees(to.x - view.x), to.y - view.y)};
        if (rank < best) {
            best = rank;
            chosen = &character;
        }
    }
    return chosen;
}

// The coming frames, each a frame long as the last one: a pull in frame k fires with the
// camera's angles after that frame's turn, from where the eye is then, and the bullet starts
// its flight in the frame after.
Autoplay::Aim Autoplay::aimAt(Engine& engine, const ViewCamera& camera, const Gun& rifle,
    const FPSController& view, const Mark& mark) const
{
    const GameTime& time = engine.time();
    const float frame = time.deltaTime();
    const glm::vec2 have = anglesOf(camera.object().forward());
    const Ballistics b = ballisticsOf(rifle);
    // The bullet leaves along the view, corrected by the rifle's zeroing in world axes: the
    // angles wanted are those of the view that sends it to the lead point.
    const glm::vec3 zeroing = 0.001f * glm::vec3(rifle.Offset.x, rifle.Offset.y, 0.0f);
    // The bullet is cast against the poses the physics world took at its last step, before the
    // frame's moves: a collider trails its object by about a fixed step and half a frame, which
    // a runner's head covers in more than its own size.
    const float lag = time.fixedDeltaTime() + 0.5f * frame;
    Aim aim {};
    aim.have = have;
    aim.coasting = coastingTurn(view, have, time.timeScale());
    const float carrierTurn = carrierYawRate(view);
    for (int k = 0; k < kPlanFrames; ++k) {
        const float ahead = static_cast<float>(k + 1) * frame;
        // What carries the player turns the view and moves the eye on by itself, as far as its
        // steps go by the end of that frame: fed forward, so that the aim leads the line of
        // sight instead of trailing it.
        const float ride
            = static_cast<float>(stepsDoneBy(time, time.time() + ahead) - time.fixedTime());
        aim.coasting[k].x += carrierTurn * ride;
        if (k == 0)
            aim.carriedTurn = {carrierTurn * ride, 0.0f};
        const glm::vec3 muzzle = camera.object().position() + eyeTrack_.velocity() * ride;
        const SceneObject* followed = target_.get();
        const PhysicsBody* falling = followed ? fallingBody(walkingBody(*followed)) : nullptr;
        const autoplay::Lead lead = falling
            ? leadFalling(engine, muzzle, mark, *falling, rifle, ahead)
            : crossing_ ? leadCrossing(engine, muzzle, mark, rifle, ahead)
                        : autoplay::leadFor(muzzle, mark.centre, targetTrack_.velocity(), b.speed,
                            b.gravity, ahead - lag);
        const glm::vec3 toAim = lead.aimPoint - muzzle;
        const glm::vec2 wanted = anglesOf(glm::normalize(toAim) - zeroing);
        aim.wanted[k] = {have.x + wrapDegrees(wanted.x - have.x), wanted.y};
        if (k == 0) {
            aim.muzzle = muzzle;
            aim.direction = glm::normalize(toAim);
            aim.distance = glm::length(toAim);
            aim.flightSeconds = lead.flightSeconds;
        }
    }
    return aim;
}

// The player may ride something that moves in physics steps (a circling cabin): the eye, and the
// heading the view's own angles turn from, are watched at the poses of those steps.
void Autoplay::watchTheRide(Engine& engine, const ViewCamera& camera, const FPSController* view)
{
    const double pose = engine.time().fixedTime();
    eyeTrack_.add(pose, camera.object().position());
    if (view)
        carrierTrack_.add(pose, view->object().forward());
}

// Degrees a second that what carries the view turns it about the vertical, from +z toward +x: the
// rate of the heading of the rig the view turns on.
float Autoplay::carrierYawRate(const FPSController& view) const
{
    const glm::vec3 heading = view.object().forward();
    const glm::vec3 turning = carrierTrack_.velocity();
    const float level = heading.x * heading.x + heading.z * heading.z;
    if (level <= 0.0f)
        return 0.0f;
    return glm::degrees((heading.z * turning.x - heading.x * turning.z) / level);
}

// His pose is the last physics step's; the bullet, made in the frame of the pull, is cast from
// the first step of the frame after, against the poses of each step. His vertical speed is his
// body's own, at the moment of that pose.
autoplay::Lead Autoplay::leadFalling(Engine& engine, const glm::vec3& muzzle, const Mark& mark,
    const PhysicsBody& body, const Gun& rifle, float ahead) const
{
    const GameTime& time = engine.time();
    const Ballistics b = ballisticsOf(rifle);
    const double firstCast = stepsDoneBy(time, time.time() + ahead) - time.fixedTime();
    return autoplay::leadForStepped(muzzle, mark.centre, body.velocity(), b.speed, b.gravity,
        static_cast<float>(firstCast), time.fixedDeltaTime());
}

// A fast crosser is moved in frames and seen by the bullet's casts as the last physics step
// placed him: a cast sees him as he stood at the end of the frame before the one that took the
// step before it, up to a step and two frames behind, half a metre at a train's 10 m/s. Each
// cast of the flight is met with his pose of that moment, as the fall's casts are.
autoplay::Lead Autoplay::leadCrossing(
    Engine& engine, const glm::vec3& muzzle, const Mark& mark, const Gun& rifle, float ahead) const
{
    const Ballistics b = ballisticsOf(rifle);
    const auto seenAt = [&](float flight) {
        return mark.centre + targetTrack_.velocity() * seenAfter(engine.time(), ahead, flight);
    };
    const auto heldOver = [&](const glm::vec3& point, float t) {
        return point + glm::vec3(0.0f, 0.5f * b.gravity * t * t, 0.0f);
    };
    constexpr int kRounds = 6;
    float flight = glm::length(mark.centre - muzzle) / b.speed;
    for (int i = 0; i < kRounds; ++i)
        flight = glm::length(heldOver(seenAt(flight), flight) - muzzle) / b.speed;
    return {heldOver(seenAt(flight), flight), flight};
}

namespace {

// What the arc of a bullet leaving `from` at `velocity` meets first within `seconds` of flight,
// in the steps of flight the bullet will cast; null for nothing. With a `ride`, the arc is cast
// as someone moving with the scene sees it: `ride(t)` is how far the scene the arc is cast
// against will have moved by `t` seconds of flight, and each cast is moved back by it (a moving
// target's place, a fast crosser's train going with him).
const SceneObject* firstOnArc(Engine& engine, glm::vec3 from, glm::vec3 velocity, float gravity,
    float seconds, const std::function<glm::vec3(float)>& ride = {})
{
    const float step = engine.time().fixedDeltaTime();
    const glm::vec3 g(0.0f, -gravity, 0.0f);
    for (float flown = 0.0f; flown < seconds; flown += step) {
        const float dt = std::min(step, seconds - flown);
        const glm::vec3 next = from + velocity * dt + 0.5f * g * dt * dt;
        const glm::vec3 start = from - (ride ? ride(flown) : glm::vec3(0.0f));
        const glm::vec3 path = next - (ride ? ride(flown + dt) : glm::vec3(0.0f)) - start;
        RayHit hit;
        if (engine.scene()->physics().raycast(
                start, path, glm::length(path), hit, PhysicsWorld::RayTargets::NotMovers))
            return hit.object;
        from = next;
        velocity += g * dt;
    }
    return nullptr;
}

// Four offsets of `margin` square to `direction`: left, right, above and below it.
std::array<glm::vec3, 4> besideLine(const glm::vec3& direction, float margin)
{
    const glm::vec3 across = glm::normalize(glm::cross(direction, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 over = glm::cross(across, direction);
    return {across * margin, -across * margin, over * margin, -over * margin};
}

} // namespace

// Whether the bullet's arc meets the target first, or nothing before it: never fire through a
// bystander or into a wall. Up to the meeting the arc is cast against the scene as it is; the
// step past it as the moving target sees it. The view may still put the bullet a little off the
// planned arc, so the arcs beside it by the part's own size (a head's at most) must be clear
// too, up to the target's distance: a man crossing the line holds the shot until he is well past
// it, not only off its centre, unless he is another enemy. A large part such as a car's body
// keeps the head's margin: offset by its own size the arcs would pass under it into the road.
bool Autoplay::pathIsClear(Engine& engine, const Aim& aim, const Gun& rifle, const Mark& mark) const
{
    const SceneObject* target = target_.get();
    if (!target)
        return false;
    const auto clearOrTarget = [target](const SceneObject* met) {
        return !met || met == target || met->isDescendantOf(*target);
    };
    const Ballistics b = ballisticsOf(rifle);
    const glm::vec3 launch = aim.direction * b.speed;
    const GameTime& time = engine.time();
    const glm::vec3 travel = targetTrack_.velocity();
    using Ride = std::function<glm::vec3(float)>;
    // A fast crosser is seen where the physics last placed him, and the train he rides goes with
    // him: the whole arc is cast against the scene moved on as he is. For anyone else the scene
    // stands as it is.
    const Ride seen = crossing_
        ? Ride([&](float flown) { return travel * seenAfter(time, time.deltaTime(), flown); })
        : Ride();
    if (!clearOrTarget(firstOnArc(engine, aim.muzzle, launch, b.gravity, aim.flightSeconds, seen)))
        return false;
    // A step past the meeting, as the bullet casts it: the target is met, not a wall behind him.
    // It is cast as the moving target sees it: where he will be is empty now, and an arc that
    // falls steeply would meet the ground behind that empty place.
    const float past = time.fixedDeltaTime();
    const Ride ride
        = crossing_ ? seen : Ride([&](float flown) { return travel * (time.deltaTime() + flown); });
    if (!clearOrTarget(
            firstOnArc(engine, aim.muzzle, launch, b.gravity, aim.flightSeconds + past, ride)))
        return false;
    const std::array<glm::vec3, 4> offsets
        = besideLine(aim.direction, std::min(mark.allowedMiss / kAllowedMissShare, kGrazeMargin));
    return std::all_of(offsets.begin(), offsets.end(), [&](const glm::vec3& offset) {
        const SceneObject* met
            = firstOnArc(engine, aim.muzzle + offset, launch, b.gravity, aim.flightSeconds, seen);
        return clearOrTarget(met) || partOfAnEnemy(engine, *met);
    });
}

bool Autoplay::trafficIsClear(Engine& engine, const Aim& aim, const Gun& rifle) const
{
    std::vector<autoplay::Crossing> cars;
    for (AICarScript* car : allInScene<AICarScript>(*engine.scene()))
        cars.push_back(crossingOf(*car));
    for (GangsterCar* car : allInScene<GangsterCar>(*engine.scene()))
        if (driving(*car))
            cars.push_back(crossingOf(*car));
    if (cars.empty())
        return true;
    const Ballistics b = ballisticsOf(rifle);
    const GameTime& time = engine.time();
    // The bullet leaves in the frame after the pull.
    return autoplay::flightClearOf({aim.muzzle, aim.direction, b.speed, b.gravity, time.deltaTime(),
                                       aim.flightSeconds, time.fixedDeltaTime()},
        cars);
}

// A hostage stands a hand's breadth from the man who holds her, and a bullet in her loses the
// mission as surely as a miss: the arc keeps clear of every part of her by kHostageMargin, not
// merely of where her colliders are now.
bool Autoplay::hostagesAreClear(Engine& engine, const Aim& aim, const Gun& rifle) const
{
    std::vector<autoplay::Crossing> parts;
    for (Hostage* hostage : allInScene<Hostage>(*engine.scene())) {
        const std::vector<autoplay::Crossing> hers = partsOf(hostage->object(), kHostageMargin);
        parts.insert(parts.end(), hers.begin(), hers.end());
    }
    if (parts.empty())
        return true;
    const Ballistics b = ballisticsOf(rifle);
    const GameTime& time = engine.time();
    return autoplay::flightClearOf({aim.muzzle, aim.direction, b.speed, b.gravity, time.deltaTime(),
                                       aim.flightSeconds, time.fixedDeltaTime()},
        parts);
}

// A chip is hit only where it is the first thing the bullet meets: a body or head kill fails
// the mission. The target moves on during the flight, so the arc is cast against the scene as
// it is now, each step moved back by the target's travel until the bullet gets there: where the
// leading bullet meets him, not where he stands now. His limbs swing on meanwhile, which no
// cast foresees, so the chip must also be on his near side, where none of them can come
// between. However long he walks, the rule holds.
bool Autoplay::chipMeetsTheBulletFirst(
    Engine& engine, const Aim& aim, const Gun& rifle, const HitZone& zone) const
{
    if (!dynamic_cast<const Hit_Chip*>(&zone))
        return true;
    const SceneObject* target = target_.get();
    if (!target || !onTheNearSide(walkingBody(*target), zone.object(), aim.muzzle))
        return false;
    return firstMetByTheLeadingBullet(engine, aim, rifle) == &zone.object();
}

// What the bullet of the coming shot meets first, the target's travel during the flight taken
// back from each step of its arc; null for nothing.
const SceneObject* Autoplay::firstMetByTheLeadingBullet(
    Engine& engine, const Aim& aim, const Gun& rifle) const
{
    const Ballistics b = ballisticsOf(rifle);
    const float step = engine.time().fixedDeltaTime();
    const float delay = engine.time().deltaTime();
    const glm::vec3 travel = targetTrack_.velocity();
    const glm::vec3 g(0.0f, -b.gravity, 0.0f);
    glm::vec3 at = aim.muzzle;
    glm::vec3 velocity = aim.direction * b.speed;
    for (float flown = 0.0f; flown < aim.flightSeconds + 2.0f * step; flown += step) {
        const glm::vec3 next = at + velocity * step + 0.5f * g * step * step;
        const glm::vec3 from = at - travel * (delay + flown);
        const glm::vec3 path = next - travel * (delay + flown + step) - from;
        RayHit hit;
        if (engine.scene()->physics().raycast(
                from, path, glm::length(path), hit, PhysicsWorld::RayTargets::NotMovers))
            return hit.object;
        at = next;
        velocity += g * step;
    }
    return nullptr;
}

// A guard who dies only by the heart is shot only where his heart is the first thing the bullet
// meets: from the side or behind, his torso or an arm comes first and the kill fails the
// mission. His arms swing as he walks, which no cast foresees, so he must also face the shooter,
// the heart out in front of them: the autoplay waits for him to turn toward it.
bool Autoplay::heartMeetsTheBulletFirst(
    Engine& engine, const Aim& aim, const Gun& rifle, const HitZone& zone) const
{
    if (!dynamic_cast<const Hit_Heart*>(&zone))
        return true;
    const SceneObject* target = target_.get();
    if (!target || !facesTheShooter(walkingBody(*target), aim.muzzle))
        return false;
    return firstMetByTheLeadingBullet(engine, aim, rifle) == &zone.object();
}

bool Autoplay::readyToFire(Engine& engine, const Gun& rifle) const
{
    return rifle.canFire() && engine.time().time() >= shotLandsAt_
        && targetTrack_.steady(kSteadyMotion);
}

// Whether a pull in frame k would put the bullet within the part's allowed miss.
bool Autoplay::onMark(const Aim& aim, int k, const Mark& mark)
{
    const glm::vec3 along = directionOf(aim.coasting[k]);
    const glm::vec3 wanted = directionOf(aim.wanted[k]);
    return glm::length(along - wanted) * aim.distance <= mark.allowedMiss;
}

// The drag to send now. Far off the mark, the whole pixels nearest to the view's goal; close to
// it with the rifle ready, the first drags of the earliest shot the coming frames can time. A
// target that crosses the view faster than those drags follow is met rather than chased.
glm::vec2 Autoplay::dragFor(
    Engine& engine, const Gun& rifle, const FPSController& view, const Aim& aim, const Mark& mark)
{
    const std::optional<glm::vec2> pixel = degreesPerPixel(engine, view);
    if (!pixel)
        return glm::vec2(0.0f);
    const SceneObject* followed = target_.get();
    if ((followed && fallingBody(walkingBody(*followed))) || crossing_)
        return dragAlongFall(engine, view, aim);
    if (outrunsThePlan(aim, *pixel, carrierYawRate(view) * engine.time().deltaTime()))
        return dragToMeet(engine, rifle, view, aim, mark, *pixel);
    const glm::vec2 drag
        = wholeDrag(aim.wanted[0] - aim.have - aim.carriedTurn - owedTurn(view), *pixel);
    if (std::max(std::abs(drag.x), std::abs(drag.y)) > kPlanFromPixels
        || !readyToFire(engine, rifle))
        return drag;
    return plannedDrag(engine, view, aim, mark, *pixel).value_or(drag);
}

// The first drags of the earliest shot the coming frames can time, if any can.
std::optional<glm::vec2> Autoplay::plannedDrag(Engine& engine, const FPSController& view,
    const Aim& aim, const Mark& mark, const glm::vec2& pixel)
{
    const float timeScale = engine.time().timeScale();
    const float follow
        = view.delayMouse > 0.0f ? std::clamp(timeScale / view.delayMouse, 0.0f, 1.0f) : 1.0f;
    AxisCourse yaw {}, pitch {};
    for (int k = 0; k < kPlanFrames; ++k) {
        yaw.coasting[k] = aim.coasting[k].x;
        yaw.wanted[k] = aim.wanted[k].x;
        pitch.coasting[k] = aim.coasting[k].y;
        pitch.wanted[k] = aim.wanted[k].y;
    }
    for (int m = 0; m <= kPlanFrames; ++m)
        yaw.reach[m] = pitch.reach[m] = 1.0f - std::pow(1.0f - follow, static_cast<float>(m));
    yaw.pixel = pixel.x;
    pitch.pixel = pixel.y;
    // Each axis within its share of the allowed miss, so that both together are within it.
    const float allowed = glm::degrees(mark.allowedMiss / aim.distance) * kPlanShareOfMiss;
    for (int k = 0; k < kPlanFrames; ++k) {
        const AxisDrags x = dragsFor(yaw, k);
        const AxisDrags y = dragsFor(pitch, k);
        if (x.miss <= allowed && y.miss <= allowed)
            return glm::vec2(x.now, y.now);
    }
    return std::nullopt;
}

// Whether the shot's aim moves across the view by more pixels a frame than a planned drag
// turns it: a runner crossing the yard, not a man walking. What carries the player turns the
// view with the aim by itself (`carriedPerFrame`, degrees of yaw a frame): only the rest counts.
bool Autoplay::outrunsThePlan(const Aim& aim, const glm::vec2& pixel, float carriedPerFrame)
{
    const glm::vec2 perFrame
        = (aim.wanted[kPlanFrames - 1] - aim.wanted[0]) / static_cast<float>(kPlanFrames - 1)
        - glm::vec2(carriedPerFrame, 0.0f);
    return std::max(std::abs(perFrame.x) / pixel.x, std::abs(perFrame.y) / pixel.y)
        > kCrossingPixelsPerFrame;
}

// As a player does with a runner: the view is set on his path a few frames ahead of him and
// waits there, and the plan times the shot as he runs into the reticle. Once he is past the
// point the view is set ahead of him again, and waits only once it is well ahead: waiting
// sooner, he would be past before the plan could time a shot.
glm::vec2 Autoplay::dragToMeet(Engine& engine, const Gun& rifle, const FPSController& view,
    const Aim& aim, const Mark& mark, const glm::vec2& pixel)
{
    if (readyToFire(engine, rifle))
        if (const std::optional<glm::vec2> plan = plannedDrag(engine, view, aim, mark, pixel))
            return *plan;
    const glm::vec2 resting = aim.have + owedTurn(view);
    const glm::vec2 from = aim.wanted[0];
    const glm::vec2 along = aim.wanted[kPlanFrames - 1] - from;
    const float share = glm::dot(resting - from, along) / glm::dot(along, along);
    waitingOnPath_ = waitingOnPath_ ? share >= 0.0f : share >= kMeetShareFrom;
    if (!waitingOnPath_ || share > 1.0f)
        return wholeDrag(aim.wanted[kPlanFrames - 1] - aim.have - owedTurn(view), pixel);
    // Waiting on the path: only the sway and his turns are made good, across it.
    const glm::vec2 across = from + share * along - resting;
    const float allowed = glm::degrees(mark.allowedMiss / aim.distance) * kPlanShareOfMiss;
    return glm::length(across) > allowed ? wholeDrag(across, pixel) : glm::vec2(0.0f);
}

// A target that crosses the view by more than a planned drag a frame (a hijacker on a train going
// by at 10 m/s, 300 m off, some 8 pixels a frame at full zoom) leaves the easing view behind him
// whatever drags of a pixel or two are timed: it is followed like a falling man, the view sent
// each frame to where he will be in the next.
bool Autoplay::crossesFast(const Aim& aim, const glm::vec2& perPixel)
{
    const glm::vec2 perFrame = aim.wanted[1] - aim.wanted[0];
    return std::max(std::abs(perFrame.x / perPixel.x), std::abs(perFrame.y / perPixel.y))
        > static_cast<float>(kPlanPixels);
}

// A man coming down crosses the reticle faster than the planned drags of a pixel or two can
// follow (at full zoom, 260 m off, 5 m/s is some 9 pixels a frame), and an easing view told
// only where he is now stays behind him. So every frame's drag is the one that puts the view on
// him in the frame after this one: the view covers its share of the drag in its first frame, on
// top of where it coasts to with its sway, and the shot goes in a frame where it is on him.
glm::vec2 Autoplay::dragAlongFall(Engine& engine, const FPSController& view, const Aim& aim) const
{
    const std::optional<glm::vec2> pixel = degreesPerPixel(engine, view);
    const float timeScale = engine.time().timeScale();
    const float follow
        = view.delayMouse > 0.0f ? std::clamp(timeScale / view.delayMouse, 0.0f, 1.0f) : 1.0f;
    if (!pixel || follow <= 0.0f)
        return glm::vec2(0.0f);
    return wholeDrag((aim.wanted[1] - aim.coasting[1]) / follow, *pixel);
}

void Autoplay::turnToward(Engine& engine, const ViewCamera& camera, const glm::vec3& point)
{
    const FPSController* view = engine.scene()->findBehaviour<FPSController>();
    const std::optional<glm::vec2> pixel = view ? degreesPerPixel(engine, *view) : std::nullopt;
    if (!pixel)
        return;
    const glm::vec2 have = anglesOf(camera.object().forward());
    const glm::vec2 want = anglesOf(point - camera.object().position());
    movePad(engine, wholeDrag(want - have - owedTurn(*view), *pixel));
}

// `drag` in whole pixels, right and up; a drag off the pad lifts the finger and puts it down
// again at the centre, as a new finger, since the old one's jump back must not read as a drag.
void Autoplay::movePad(Engine& engine, const glm::vec2& drag)
{
    SceneObject* padObject = control(*engine.scene(), "TouchpadGun");
    if (!padObject)
        return;
    const Rect r = UiLayout::rectOf(*padObject, engine.screenSize());
    // Up is toward the top of the screen.
    const glm::vec2 next = padFinger_ + glm::vec2(drag.x, -drag.y);
    if (!padDown_ || !r.contains(next.x, next.y)) {
        if (padDown_)
            engine.input().fingerUp(padFingerId_, padFinger_);
        ++padFingerId_;
        padFinger_ = wholePixels(centreOf(r));
        engine.input().fingerDown(padFingerId_, padFinger_);
        padDown_ = true;
        return;
    }
    if (next == padFinger_)
        return;
    padFinger_ = next;
    engine.input().fingerMoved(padFingerId_, padFinger_);
}

void Autoplay::zoom(Engine& engine, float fraction)
{
    Scene& scene = *engine.scene();
    const std::vector<UiSlider*> sliders = allInScene<UiSlider>(scene);
    if (sliders.empty())
        return;
    UiSlider& slider = *sliders.front();
    const Rect r = UiLayout::rectOf(slider.object(), engine.screenSize());
    const glm::vec2 at = UiSlider::isVertical(r)
        ? glm::vec2(r.x + r.width / 2, r.y + r.height * (1.0f - fraction))
        : glm::vec2(r.x + r.width * fraction, r.y + r.height / 2);
    const glm::vec2 inside = wholePixels(glm::clamp(
        at, glm::vec2(r.x + 1, r.y + 1), glm::vec2(r.x + r.width - 1, r.y + r.height - 1)));
    if (!held_.count("slider")) {
        engine.input().fingerDown(kSliderFinger, inside);
        held_["slider"] = kSliderFinger;
    } else {
        engine.input().fingerMoved(kSliderFinger, inside);
    }
}

void Autoplay::tap(Engine& engine, const std::string& name)
{
    SceneObject* button = control(*engine.scene(), name);
    if (!button)
        return;
    const glm::vec2 at = wholePixels(centreOf(UiLayout::rectOf(*button, engine.screenSize())));
    const long finger = kFirstButtonFinger + 1000 + shots_ % 1000;
    engine.input().fingerDown(finger, at);
    held_["tap:" + name] = finger;
}

void Autoplay::releaseAll(Engine& engine)
{
    for (const auto& [name, finger] : held_)
        if (name.rfind("tap:", 0) != 0)
            engine.input().fingerUp(finger, engine.input().mousePosition());
    std::erase_if(held_, [](const auto& entry) { return entry.first.rfind("tap:", 0) != 0; });
    if (padDown_)
        engine.input().fingerUp(padFingerId_, padFinger_);
    padDown_ = false;
}

// A player uses the aid the stage offers (night vision at night): a tap on its button while it
// is off and the button takes taps. The finger lifts in the next frame, on the button, which
// completes the tap.
void Autoplay::switchOnVisionAid(Engine& engine)
{
    if (aidFinger_) {
        engine.input().fingerUp(kVisionAidFinger, *aidFinger_);
        aidFinger_.reset();
        return;
    }
    Scene& scene = *engine.scene();
    const CameraPlayController* aid = scene.findBehaviour<CameraPlayController>();
    SceneObject* button = control(scene, "EffectButton");
    if (!aid || !aid->isActiveAndEnabled() || aid->isEffectOn || !button
        || !button->activeInHierarchy())
        return;
    aidFinger_ = wholePixels(centreOf(UiLayout::rectOf(*button, engine.screenSize())));
    engine.input().fingerDown(kVisionAidFinger, *aidFinger_);
}
