#include "app/Autoplay.h"

#include "core/DamageManager.h"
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

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace {

constexpr long kSliderFinger = 9002;
constexpr long kFirstButtonFinger = 9003;
constexpr float kMaxDragPerFrame = 40.0f;
// Seconds to wait after a shot for the bolt (and for the result of the hit).
constexpr double kRecoverSeconds = 1.4;
// Seconds of holding the breath before the shot, for the sway to calm.
constexpr double kSteadySeconds = 0.5;
// Seconds of aiming after which a shot within a looser tolerance is taken anyway.
constexpr double kPatienceSeconds = 8.0;
constexpr float kPartRadius = 0.09f;
constexpr float kHoldBreathWithin = 1.5f;
constexpr float kAimGain = 0.4f;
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

glm::vec2 anglesOf(const glm::vec3& direction)
{
    const glm::vec3 d = glm::normalize(direction);
    return {
        glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::asin(std::clamp(d.y, -1.0f, 1.0f)))};
}

float wrapDegrees(float d)
{
    while (d > 180.0f)
        d -= 360.0f;
    while (d < -180.0f)
        d += 360.0f;
    return d;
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

// Where to put the bullet on a character: the heart or the chip where it has one, else the
// head, where one bullet of any rifle kills.
glm::vec3 aimPointOn(SceneObject& character)
{
    const std::vector<HitZone*> zones = character.getBehavioursInChildren<HitZone>();
    auto centre = [](HitZone& zone) {
        const Collider* c = zone.object().getBehaviour<Collider>();
        return zone.object().transformPoint(c ? c->center : glm::vec3(0.0f));
    };
    for (HitZone* z : zones)
        if (dynamic_cast<Hit_Heart*>(z) || dynamic_cast<Hit_Chip*>(z))
            return centre(*z);
    for (HitZone* z : zones)
        if (dynamic_cast<Hit_Head*>(z))
            return centre(*z);
    return zones.empty() ? character.position() + glm::vec3(0, 1.2f, 0) : centre(*zones.front());
}

struct Ballistics {
    float speed = 850.0f;
    float gravity = 9.81f;
};

Ballistics ballisticsOf(Scene& scene)
{
    for (size_t i = 0; i < scene.templateHolder().childCount(); ++i)
        if (auto* bullet = scene.templateHolder().child(i).getBehaviourInChildren<Bullet>())
            return {std::max(bullet->Speed, 1.0f), bullet->Gravity};
    return {};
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
    if (mode_ == Mode::Win)
        playToWin(engine, camera);
    else
        playToMiss(engine, camera);
}

void Autoplay::playToMiss(Engine& engine, ViewCamera& camera)
{
    if (phase_ == Phase::Done)
        return;
    const SceneObject& eye = camera.object();
    const glm::vec2 now = anglesOf(eye.forward());
    if (phase_ == Phase::Seek) {
        phaseSince_ = engine.time().time();
        phase_ = Phase::Aim;
    }
    // Up into the sky, well clear of anything on the ground, then one shot.
    const float pitch = glm::radians(std::min(now.y + 30.0f, 60.0f));
    const float yaw = glm::radians(now.x);
    const glm::vec3 sky = eye.position()
        + 100.0f
            * glm::vec3(
                std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    turnToward(engine, camera, sky);
    if (now.y > 25.0f || engine.time().time() - phaseSince_ > 3.0) {
        tap(engine, "ButtonShoot");
        releaseAll(engine);
        phase_ = Phase::Done;
    }
}

void Autoplay::playToWin(Engine& engine, ViewCamera& camera)
{
    const double now = engine.time().time();
    if (phase_ == Phase::Recover) {
        if (now - phaseSince_ < kRecoverSeconds)
            return;
        phase_ = Phase::Seek;
    }
    const std::optional<Aim> aim = aimAtTarget(engine, camera);
    if (!aim) {
        hold(engine, "HoldBreathButton", false);
        phase_ = Phase::Seek;
        return;
    }
    if (phase_ == Phase::Seek) {
        phase_ = Phase::Aim;
        phaseSince_ = now;
        steadyFrames_ = 0;
    }
    zoom(engine, 1.0f);
    turnToward(engine, camera, aim->point);
    const glm::vec2 want = anglesOf(aim->point - camera.object().position());
    const glm::vec2 have = anglesOf(camera.object().forward());
    const float error = std::hypot(wrapDegrees(want.x - have.x), want.y - have.y);
    const bool patient = now - phaseSince_ > kPatienceSeconds;
    const float tolerance = aim->toleranceDegrees * (patient ? 3.0f : 1.0f);
    // The breath calms the sway, which is far wider than a part 600 m away: hold it once the
    // aim is close, and let it go if the shot has not come before the lungs give out.
    if (error < kHoldBreathWithin)
        hold(engine, "HoldBreathButton", true);
    steadyFrames_ = error < tolerance && clearShot(engine, camera) ? steadyFrames_ + 1 : 0;
    const bool breathing = held_.count("HoldBreathButton") != 0;
    if (steadyFrames_ >= 3 && breathing && now - phaseSince_ > kSteadySeconds) {
        tap(engine, "ButtonShoot");
        ++shots_;
        hold(engine, "HoldBreathButton", false);
        phase_ = Phase::Recover;
        phaseSince_ = now;
    }
}

std::optional<Autoplay::Aim> Autoplay::aimAtTarget(Engine& engine, const ViewCamera& camera)
{
    Scene& scene = *engine.scene();
    const glm::vec3 eye = camera.object().position();
    // Stay on the target chosen until it is dead or gone; else the nearest to the view.
    DamageManager* chosen = target_ ? target_->getBehaviour<DamageManager>() : nullptr;
    if (!chosen || chosen->hp < 1 || !target_->activeInHierarchy()) {
        chosen = nullptr;
        float best = 1e9f;
        const glm::vec2 view = anglesOf(camera.object().forward());
        for (DamageManager* dm : allInScene<DamageManager>(scene)) {
            if (dm->hp < 1 || innocent(engine, dm->object()))
                continue;
            const glm::vec2 to = anglesOf(aimPointOn(dm->object()) - eye);
            const float off = std::hypot(wrapDegrees(to.x - view.x), to.y - view.y);
            if (off < best) {
                best = off;
                chosen = dm;
            }
        }
        target_ = Ref<SceneObject>(chosen ? &chosen->object() : nullptr);
        lastTargetTime_ = -1.0;
        targetVelocity_ = glm::vec3(0.0f);
    }
    if (!chosen)
        return std::nullopt;

    const glm::vec3 part = aimPointOn(chosen->object());
    const double now = engine.time().time();
    if (lastTargetTime_ >= 0.0 && now - lastTargetTime_ > 1e-4)
        targetVelocity_ = 0.7f * targetVelocity_
            + 0.3f * (part - lastTargetPosition_) / static_cast<float>(now - lastTargetTime_);
    lastTargetPosition_ = part;
    lastTargetTime_ = now;

    // Lead the target by the bullet's flight and hold over for its drop.
    const Ballistics b = ballisticsOf(scene);
    glm::vec3 point = part;
    for (int i = 0; i < 3; ++i) {
        const float t = glm::length(point - eye) / b.speed;
        point = part + targetVelocity_ * t + glm::vec3(0, 0.5f * b.gravity * t * t, 0);
    }
    const float distance = std::max(glm::length(part - eye), 1.0f);
    return Aim {point, glm::degrees(std::atan(kPartRadius / distance))};
}

// Whether the line from the eye to the part aimed at meets the target first: never fire
// through a bystander.
bool Autoplay::clearShot(Engine& engine, const ViewCamera& camera) const
{
    SceneObject* target = target_.get();
    if (!target)
        return false;
    const glm::vec3 eye = camera.object().position();
    const glm::vec3 toPart = aimPointOn(*target) - eye;
    RayHit hit;
    if (!engine.scene()->physics().raycast(
            eye, toPart, glm::length(toPart) + 1.0f, hit, PhysicsWorld::RayTargets::NotMovers))
        return true;
    return hit.object == target || hit.object->isDescendantOf(*target);
}

void Autoplay::turnToward(Engine& engine, const ViewCamera& camera, const glm::vec3& point)
{
    Scene& scene = *engine.scene();
    SceneObject* padObject = control(scene, "TouchpadGun");
    const FPSController* view = scene.findBehaviour<FPSController>();
    if (!padObject || !view)
        return;
    const TouchPad& pad = *padObject->getBehaviour<TouchPad>();
    // The view eases toward the rotation it was sent to: aim that, not where it is now, or the
    // drags pile up while it is still on its way.
    const glm::vec2 have = anglesOf(camera.object().forward());
    const glm::vec2 owed {
        view->rotationXtemp - view->rotationX, view->rotationYtemp - view->rotationY};
    const glm::vec2 want = anglesOf(point - camera.object().position());
    const glm::vec2 error {wrapDegrees(want.x - have.x - owed.x), want.y - have.y - owed.y};
    // Degrees of turn a pixel of drag gives, from the pad and the view's sensitivities.
    const float perPixel = pad.sensitivity / UiLayout::scaleOf(*padObject, engine.screenSize());
    const glm::vec2 degreesPerPixel {perPixel * view->sensitivityX * view->sensitivityXMult,
        perPixel * view->sensitivityY * view->sensitivityYMult};
    if (degreesPerPixel.x <= 0.0f || degreesPerPixel.y <= 0.0f)
        return;
    // Part of the error at a time: the view may take this frame's drag only in the next one,
    // and sending the whole error twice would swing it past.
    const glm::vec2 drag = glm::clamp(kAimGain * error / degreesPerPixel,
        glm::vec2(-kMaxDragPerFrame), glm::vec2(kMaxDragPerFrame));

    const Rect r = UiLayout::rectOf(*padObject, engine.screenSize());
    // A finger moving right turns right; moving up (toward the top of the screen) looks up.
    const glm::vec2 next = padFinger_ + glm::vec2(drag.x, -drag.y);
    if (!padDown_ || !r.contains(next.x, next.y)) {
        // Lifted and put down again at the centre, as a new finger: the old one's jump back
        // must not read as a drag.
        if (padDown_)
            engine.input().fingerUp(padFingerId_, padFinger_);
        ++padFingerId_;
        padFinger_ = centreOf(r);
        engine.input().fingerDown(padFingerId_, padFinger_);
        padDown_ = true;
        return;
    }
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
    const glm::vec2 inside = glm::clamp(
        at, glm::vec2(r.x + 1, r.y + 1), glm::vec2(r.x + r.width - 1, r.y + r.height - 1));
    if (!held_.count("slider")) {
        engine.input().fingerDown(kSliderFinger, inside);
        held_["slider"] = kSliderFinger;
    } else {
        engine.input().fingerMoved(kSliderFinger, inside);
    }
}

void Autoplay::hold(Engine& engine, const std::string& name, bool down)
{
    const bool holding = held_.count(name) != 0;
    if (down == holding)
        return;
    SceneObject* button = control(*engine.scene(), name);
    if (!button)
        return;
    const glm::vec2 at = centreOf(UiLayout::rectOf(*button, engine.screenSize()));
    if (down) {
        const long finger
            = kFirstButtonFinger + static_cast<long>(std::hash<std::string> {}(name) % 1000);
        engine.input().fingerDown(finger, at);
        held_[name] = finger;
    } else {
        engine.input().fingerUp(held_[name], at);
        held_.erase(name);
    }
}

void Autoplay::tap(Engine& engine, const std::string& name)
{
    SceneObject* button = control(*engine.scene(), name);
    if (!button)
        return;
    const glm::vec2 at = centreOf(UiLayout::rectOf(*button, engine.screenSize()));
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
