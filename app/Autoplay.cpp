#include "app/Autoplay.h"

#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/HitZone.h"
#include "engine/Engine.h"
#include "engine/input/TouchButton.h"
#include "engine/input/TouchPad.h"
#include "engine/physics/Collider.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "weapon/Bullet.h"
#include "weapon/FPSController.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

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
    if (samples_.size() < 2
        || samples_.back().time - samples_.front().time < 0.9 * kWindowSeconds)
        return false;
    const glm::vec3 v = velocity();
    const Sample& last = samples_.back();
    return std::all_of(samples_.begin(), samples_.end(), [&](const Sample& s) {
        const glm::vec3 fitted = last.position - v * static_cast<float>(last.time - s.time);
        return glm::distance(fitted, s.position) <= tolerance;
    });
}

} // namespace autoplay

namespace {

constexpr long kSliderFinger = 9002;
constexpr long kFirstButtonFinger = 9003;
constexpr float kMaxDragPixels = 40.0f;
// Of a part's own size, how far off its centre a bullet may pass: the rest is for what cannot
// be foreseen (a limb's swing, a stumble).
constexpr float kAllowedMissShare = 0.5f;
// Metres a watched target may stray from one steady motion and still be led.
constexpr float kSteadyMotion = 0.03f;
// Seconds past a shot's foreseen landing before the next one at the same target: its result
// shows by then.
constexpr double kLandingMargin = 0.1;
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

// How far from its centre a shape is, at least, in any direction.
float innerRadius(const ColliderShape& shape)
{
    if (shape.kind == ColliderShape::Kind::Box)
        return 0.5f * std::min({shape.size.x, shape.size.y, shape.size.z});
    return shape.size.x;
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

// The yaw and pitch the view will turn to in the coming frame, from where it is and what it
// was told: it covers its share of the way to its goal, which the last drag and the sway move,
// while the kick dies away. The order of the view's own steps.
glm::vec2 nextTurn(const FPSController& view, float timeScale)
{
    const float follow
        = view.delayMouse > 0.0f ? std::clamp(timeScale / view.delayMouse, 0.0f, 1.0f) : 1.0f;
    // The sway's next increment is its last one, eased toward a random goal a hundredth of the
    // way: the last one is as good a guess as any.
    const glm::vec2 sway = glm::vec2(view.noisedeltaX, view.noisedeltaY) * view.breathHolderVal;
    const glm::vec2 look {view.mouseDirection.x * view.sensitivityX * view.sensitivityXMult,
        view.mouseDirection.y * view.sensitivityY * view.sensitivityYMult};
    const float goalX = view.rotationXtemp + sway.x + look.x;
    const float goalY
        = std::clamp(view.rotationYtemp + sway.y + look.y, view.minimumY, view.maximumY);
    const float x = view.rotationX + (goalX - view.rotationX) * follow;
    const float y = std::clamp(
        view.rotationY + (goalY - view.rotationY) * follow, view.minimumY, view.maximumY);
    return {x - view.rotationX, y + view.stunY * 0.95f - view.rotationY - view.stunY};
}

// How far the view still turns, once it has caught up with every drag sent and the kick is gone.
glm::vec2 owedTurn(const FPSController& view)
{
    const glm::vec2 look {view.mouseDirection.x * view.sensitivityX * view.sensitivityXMult,
        view.mouseDirection.y * view.sensitivityY * view.sensitivityYMult};
    return {view.rotationXtemp + look.x - view.rotationX,
        view.rotationYtemp + look.y - view.rotationY - view.stunY};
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
    return std::nullopt;
}

void Autoplay::beforeFrame(Engine& engine)
{
    Scene* scene = engine.scene();
    ViewCamera* camera = scene ? viewCamera(*scene) : nullptr;
    if (!camera || mode_ == Mode::Idle)
        return;
    drive(engine, *camera);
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
    zoom(engine, 1.0f);
    eyeTrack_.add(engine.time().time(), camera.object().position());
    SceneObject* target = followTarget(engine, camera);
    const Gun* rifle = currentRifle(scene);
    const FPSController* view = scene.findBehaviour<FPSController>();
    const HitZone* zone = target ? zoneToHit(*target) : nullptr;
    const Collider* part = zone ? zone->object().getBehaviour<Collider>() : nullptr;
    if (!rifle || !view || !part)
        return;
    const ColliderShape shape = part->shape();
    const Mark mark {part->placement(shape).position, kAllowedMissShare * innerRadius(shape)};
    const std::optional<ShotPlan> plan = planShot(engine, camera, *rifle, *view, mark);
    if (!plan)
        return;
    turnToward(engine, camera, plan->muzzle + plan->wanted * plan->distance);
    if (!shouldFire(engine, *rifle, *plan, mark))
        return;
    tap(engine, "ButtonShoot");
    ++shots_;
    if (std::getenv("AP_DEBUG"))
        std::fprintf(stderr, "FIRE t=%.3f target=%s dist=%.1f miss=%.4f allowed=%.3f v=(%.2f %.2f %.2f)\n",
            engine.time().time(), target->name().c_str(), plan->distance,
            glm::length(plan->predicted - plan->wanted) * plan->distance, mark.allowedMiss,
            targetTrack_.velocity().x, targetTrack_.velocity().y, targetTrack_.velocity().z);
    shotLandsAt_ = engine.time().time() + engine.time().deltaTime() + plan->flightSeconds
        + kLandingMargin;
}

// The target followed: the same one until it is dead or gone, then the counted target nearest
// to the view. Its body's motion is watched from the moment it is chosen.
SceneObject* Autoplay::followTarget(Engine& engine, const ViewCamera& camera)
{
    Scene& scene = *engine.scene();
    const DamageManager* kept = target_ ? target_->getBehaviour<DamageManager>() : nullptr;
    if (!kept || kept->hp < 1 || !target_->activeInHierarchy()) {
        const glm::vec3 eye = camera.object().position();
        const glm::vec2 view = anglesOf(camera.object().forward());
        SceneObject* chosen = nullptr;
        float best = 1e9f;
        for (DamageManager* dm : allInScene<DamageManager>(scene)) {
            if (dm->hp < 1 || innocent(engine, dm->object()))
                continue;
            const glm::vec2 to = anglesOf(dm->object().position() - eye);
            const float off = std::hypot(wrapDegrees(to.x - view.x), to.y - view.y);
            if (off < best) {
                best = off;
                chosen = &dm->object();
            }
        }
        target_ = Ref<SceneObject>(chosen);
        targetTrack_.clear();
        shotLandsAt_ = -1.0;
    }
    if (SceneObject* target = target_.get()) {
        targetTrack_.add(engine.time().time(), target->position());
        return target;
    }
    return nullptr;
}

std::optional<Autoplay::ShotPlan> Autoplay::planShot(Engine& engine, const ViewCamera& camera,
    const Gun& rifle, const FPSController& view, const Mark& mark)
{
    const GameTime& time = engine.time();
    // The pull comes in the coming frame, taken to last as long as the last one.
    const float frame = time.deltaTime();
    const glm::vec3 muzzle = camera.object().position() + eyeTrack_.velocity() * frame;
    const Ballistics b = ballisticsOf(rifle);
    const autoplay::Lead lead
        = autoplay::leadFor(muzzle, mark.centre, targetTrack_.velocity(), b.speed, b.gravity, frame);
    const glm::vec3 toAim = lead.aimPoint - muzzle;
    const float distance = glm::length(toAim);
    if (distance < 1e-3f)
        return std::nullopt;
    // The bullet leaves along the view, corrected by the rifle's zeroing in world axes.
    const glm::vec2 next = anglesOf(camera.object().forward()) + nextTurn(view, time.timeScale());
    const glm::vec3 predicted = glm::normalize(
        directionOf(next) + 0.001f * glm::vec3(rifle.Offset.x, rifle.Offset.y, 0.0f));
    return ShotPlan {muzzle, toAim / distance, predicted, distance, lead.flightSeconds};
}

bool Autoplay::shouldFire(
    Engine& engine, const Gun& rifle, const ShotPlan& plan, const Mark& mark) const
{
    if (!rifle.canFire() || engine.time().time() < shotLandsAt_
        || !targetTrack_.steady(kSteadyMotion))
        return false;
    const float miss = glm::length(plan.predicted - plan.wanted) * plan.distance;
    return miss <= mark.allowedMiss && pathIsClear(engine, plan, rifle);
}

// Whether the bullet's arc meets the target first, or nothing before it: never fire through a
// bystander or into a wall. The same steps of flight the bullet will cast.
bool Autoplay::pathIsClear(Engine& engine, const ShotPlan& plan, const Gun& rifle) const
{
    const SceneObject* target = target_.get();
    if (!target)
        return false;
    const Ballistics b = ballisticsOf(rifle);
    const float step = engine.time().fixedDeltaTime();
    const glm::vec3 g(0.0f, -b.gravity, 0.0f);
    glm::vec3 at = plan.muzzle;
    glm::vec3 velocity = plan.wanted * b.speed;
    for (float flown = 0.0f; flown < plan.flightSeconds + step; flown += step) {
        const glm::vec3 next = at + velocity * step + 0.5f * g * step * step;
        const glm::vec3 path = next - at;
        RayHit hit;
        if (engine.scene()->physics().raycast(at, path, glm::length(path), hit,
                PhysicsWorld::RayTargets::NotMovers))
            return hit.object == target || hit.object->isDescendantOf(*target);
        at = next;
        velocity += g * step;
    }
    return true;
}

void Autoplay::turnToward(Engine& engine, const ViewCamera& camera, const glm::vec3& point)
{
    Scene& scene = *engine.scene();
    SceneObject* padObject = control(scene, "TouchpadGun");
    const FPSController* view = scene.findBehaviour<FPSController>();
    if (!padObject || !view)
        return;
    const TouchPad& pad = *padObject->getBehaviour<TouchPad>();
    // The view eases toward the goal it was sent to: aim that, not where it is now, or the
    // drags pile up while it is still on its way.
    const glm::vec2 have = anglesOf(camera.object().forward());
    const glm::vec2 owed = owedTurn(*view);
    const glm::vec2 want = anglesOf(point - camera.object().position());
    const glm::vec2 error {wrapDegrees(want.x - have.x - owed.x), want.y - have.y - owed.y};
    // Degrees of turn a pixel of drag gives, from the pad and the view's sensitivities.
    const float perPixel = pad.sensitivity / UiLayout::scaleOf(*padObject, engine.screenSize());
    const glm::vec2 degreesPerPixel {perPixel * view->sensitivityX * view->sensitivityXMult,
        perPixel * view->sensitivityY * view->sensitivityYMult};
    if (degreesPerPixel.x <= 0.0f || degreesPerPixel.y <= 0.0f)
        return;
    // A finger moves by whole pixels: the nearest goal they reach; the sway does the rest.
    const glm::vec2 drag = glm::clamp(glm::round(error / degreesPerPixel),
        glm::vec2(-kMaxDragPixels), glm::vec2(kMaxDragPixels));

    const Rect r = UiLayout::rectOf(*padObject, engine.screenSize());
    // A finger moving right turns right; moving up (toward the top of the screen) looks up.
    const glm::vec2 next = padFinger_ + glm::vec2(drag.x, -drag.y);
    if (!padDown_ || !r.contains(next.x, next.y)) {
        // Lifted and put down again at the centre, as a new finger: the old one's jump back
        // must not read as a drag.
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
