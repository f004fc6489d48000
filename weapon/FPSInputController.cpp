#include "weapon/FPSInputController.h"

#include "core/SaveKeys.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/TouchPad.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "weapon/FPSController.h"
#include "weapon/GunHanddle.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

namespace {

// Control names of the mission screen's touch controls.
constexpr std::string_view kBreathControl = "HoldBreathButton";
constexpr std::string_view kShootControl = "ButtonShoot";
constexpr std::string_view kAimPad = "TouchpadGun";

constexpr std::string_view kBreathButtonName = "HoldBreathButton";
constexpr std::string_view kScopeImageName = "scopeImage";

constexpr float kBoostWhileShiftHeld = 1.7f;

// A right stick held over to the rim turns the view by this many of its visible widths a second,
// at any zoom.
constexpr float kStickWidthsPerSecond = 0.5f;

// Controls pressed this frame that go to the rack. An aim correction moves the current rifle's
// zeroing by one thousandth of the bullet's direction a press.
enum class RackAction { Reload, NextRifle, CorrectAim };
struct RackKey {
    std::string_view control;
    RackAction action;
    glm::vec2 correction;
};
constexpr RackKey kRackKeys[] = {
    {"reload", RackAction::Reload, {0, 0}},
    {"nextRifle", RackAction::NextRifle, {0, 0}},
    {"zeroDown", RackAction::CorrectAim, {0, -1}},
    {"zeroUp", RackAction::CorrectAim, {0, 1}},
    {"zeroLeft", RackAction::CorrectAim, {-1, 0}},
    {"zeroRight", RackAction::CorrectAim, {1, 0}},
};

void act(GunHanddle& rack, const RackKey& k)
{
    switch (k.action) {
    case RackAction::Reload:
        rack.Reload();
        break;
    case RackAction::NextRifle:
        rack.SwitchGun();
        break;
    case RackAction::CorrectAim:
        rack.OffsetAdjust(k.correction);
        break;
    }
}

float controlAxis(const Input& input, std::string_view positive, std::string_view negative)
{
    return static_cast<float>(input.controlHeld(positive))
        - static_cast<float>(input.controlHeld(negative));
}

// Walking is keyboard only.
glm::vec3 walkingAxes(const Input& input)
{
    return {controlAxis(input, "right", "left"), 0.0f, controlAxis(input, "forward", "back")};
}

// Inactive objects too: the scope picture may well start hidden.
SceneObject* findNamed(SceneObject& object, std::string_view name)
{
    if (object.destroyed())
        return nullptr;
    if (object.name() == name)
        return &object;
    for (size_t i = 0; i < object.childCount(); ++i)
        if (SceneObject* found = findNamed(object.child(i), name))
            return found;
    return nullptr;
}

SceneObject* findNamed(const Scene& scene, std::string_view name)
{
    for (size_t i = 0; i < scene.rootCount(); ++i)
        if (SceneObject* found = findNamed(scene.rootObject(i), name))
            return found;
    return nullptr;
}

SceneObject* findPad(const Scene& scene, std::string_view controlName)
{
    for (TouchPad* pad : scene.findAllBehaviours<TouchPad>())
        if (pad->controlName == controlName)
            return &pad->object();
    return nullptr;
}

// The camera's field of view is its height; the width follows from the screen's shape.
float horizontalFieldOfView(float verticalDegrees, const glm::ivec2& screen)
{
    const float aspect
        = screen.y > 0 ? static_cast<float>(screen.x) / static_cast<float>(screen.y) : 1.0f;
    return glm::degrees(2.0f * std::atan(std::tan(glm::radians(verticalDegrees) / 2.0f) * aspect));
}

} // namespace

void FPSInputController::reflect(ClassBuilder<FPSInputController>&) { }

void FPSInputController::onLoaded()
{
    FPSmotor = object().getBehaviour<FPSController>();
    gunHanddle = object().getBehaviour<GunHanddle>();
}

void FPSInputController::onStarted()
{
    engine().time().setTargetFrameRate(60);
    isStopBreath = false;
    breathButton = findNamed(scene(), kBreathButtonName);
    scopeImage = findNamed(scene(), kScopeImageName);
    zoomSlider = scene().findBehaviour<UiSlider>();
    aimPad = findPad(scene(), kAimPad);
    breathTimerConst = SaveKeys::read(engine().store(), SaveKeys::kBreathTimer);
    lookSensitivity = SaveKeys::readLookSensitivity(engine().store());
    scopedLookSensitivity = SaveKeys::readScopedLookSensitivity(engine().store());
    invertLook = SaveKeys::readInvertLook(engine().store());
    // breathTimer is left at 0: every mission starts with an empty gauge. The picture is made
    // to say so at once, or a press in the first frame would spend the fill it was drawn with.
    showGauge();
}

void FPSInputController::onFrame()
{
    // Under the pause panel nothing reaches the rifle or the view. The touch controls still read
    // the keys (Space still presses the fire button), so the gate is here.
    if (engine().time().paused())
        return;
    // Breathing unless the gauge below says otherwise this frame.
    if (FPSController* view = FPSmotor.get())
        view->breathHolderValtarget = 1.0f;
    runBreathGauge(engine().time().deltaTime());
    zoom();
    aim();
    walkJumpAndBoost();
    fire();
    rackKeys();
}

void FPSInputController::runBreathGauge(float dt)
{
    if (isStopBreath)
        holdBreath(dt);
    else if (engine().touch().buttonDown(kBreathControl))
        startHolding();
    else
        refill(dt);
}

// Once started, the hold runs until the gauge is spent: it cannot be let go early.
void FPSInputController::holdBreath(float dt)
{
    breathTimer -= dt;
    if (breathTimer >= 0.0f) {
        showGauge();
        if (FPSController* view = FPSmotor.get())
            view->breathHolderValtarget = 0.0f;
    } else if (breathTimer < -kLockoutSeconds) {
        isStopBreath = false;
    }
}

void FPSInputController::startHolding()
{
    isStopBreath = true;
    breathTimer = breathTimerConst * gaugeFill();
}

// Back from a lockout the gauge starts just below -kLockoutSeconds, so it reads empty that much
// longer.
void FPSInputController::refill(float dt)
{
    if (breathTimer > breathTimerConst)
        return;
    breathTimer += dt;
    showGauge();
}

// What the picture shows, kept within 0 to 1, is what a press may spend.
float FPSInputController::gaugeFill() const
{
    if (const UiImage* image = gaugeImage())
        return image->fillAmount();
    return std::clamp(gaugeShare(), 0.0f, 1.0f);
}

void FPSInputController::showGauge()
{
    if (UiImage* image = gaugeImage())
        image->setFillAmount(gaugeShare());
}

// A gauge with no capacity is empty rather than a division by zero.
float FPSInputController::gaugeShare() const
{
    return breathTimerConst > 0.0f ? breathTimer / breathTimerConst : 0.0f;
}

UiImage* FPSInputController::gaugeImage() const
{
    SceneObject* button = breathButton.get();
    return button ? button->getBehaviour<UiImage>() : nullptr;
}

// Slider 0 is no zoom and 1 full zoom, the other way round from the rifle's zoom value.
void FPSInputController::zoom()
{
    UiSlider* slider = zoomSlider.get();
    if (!slider)
        return;
    desktopZoom(*slider);
    const float v = slider->value();
    if (SceneObject* scope = scopeImage.get())
        scope->setActive(v != 0.0f);
    if (GunHanddle* rack = gunHanddle.get())
        rack->ZoomWithValue(1.0f - v);
}

// On a desktop the wheel and the zoom keys (or the pad's shoulders) move the slider, a tenth of
// its range a step.
void FPSInputController::desktopZoom(UiSlider& slider) const
{
    const Input& input = engine().input();
    const float steps = input.wheelSteps() + static_cast<float>(input.controlDown("zoomIn"))
        - static_cast<float>(input.controlDown("zoomOut"));
    if (steps != 0.0f)
        slider.setValue(slider.value() + steps * 0.1f * (slider.maxValue - slider.minValue));
}

void FPSInputController::aim()
{
    FPSController* view = FPSmotor.get();
    if (!view)
        return;
    const TouchControls& touch = engine().touch();
    const glm::vec2 pad {touch.axis(kAimPad, "Horizontal"), touch.axis(kAimPad, "Vertical")};
    const glm::vec2 stick
        = engine().input().rightStick() * kStickWidthsPerSecond * engine().time().deltaTime();
    glm::vec2 look = pad * lookPerPadUnit() + stick * lookPerVisibleWidth();
    if (invertLook)
        look.y = -look.y;
    view->mouseDirection = look;
}

float FPSInputController::lookPerPadUnit() const
{
    const float width = padWidthUnits();
    return width > 0.0f ? lookPerVisibleWidth() / width : 0.0f;
}

float FPSInputController::lookPerVisibleWidth() const
{
    const FPSController* view = FPSmotor.get();
    const ViewCamera* camera = view ? view->FPSCamera.get() : nullptr;
    if (!camera || view->sensitivityX <= 0.0f)
        return 0.0f;
    const float visible = horizontalFieldOfView(camera->fieldOfView, engine().screenSize());
    return visible / view->sensitivityX * (zoomedIn() ? scopedLookSensitivity : lookSensitivity);
}

bool FPSInputController::zoomedIn() const
{
    const UiSlider* slider = zoomSlider.get();
    return slider && slider->value() != 0.0f;
}

float FPSInputController::padWidthUnits() const
{
    SceneObject* padObject = aimPad.get();
    const TouchPad* pad = padObject ? padObject->getBehaviour<TouchPad>() : nullptr;
    if (!pad)
        return 0.0f;
    const glm::ivec2 screen = engine().screenSize();
    return UiLayout::rectOf(*padObject, screen).width / UiLayout::scaleOf(*padObject, screen)
        * pad->sensitivity;
}

void FPSInputController::walkJumpAndBoost()
{
    FPSController* view = FPSmotor.get();
    if (!view)
        return;
    const Input& input = engine().input();
    view->Move(walkingAxes(input));
    view->Jump(input.controlHeld("jump"));
    // Only set while held; the view lets it relax back to 1 afterwards.
    if (input.controlHeld("boost"))
        view->Boost(kBoostWhileShiftHeld);
}

// On the press only: holding the button is one trigger pull.
void FPSInputController::fire()
{
    if (!engine().touch().buttonDown(kShootControl))
        return;
    if (GunHanddle* rack = gunHanddle.get())
        rack->Shoot();
}

void FPSInputController::rackKeys()
{
    GunHanddle* rack = gunHanddle.get();
    if (!rack)
        return;
    const Input& input = engine().input();
    for (const RackKey& k : kRackKeys)
        if (input.controlDown(k.control))
            act(*rack, k);
}
