#include "characters/GangsterScript.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/Engine.h"
#include "engine/animation/StateAnimator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <glm/gtc/quaternion.hpp>

using namespace CharacterSteps;

namespace {

// A flash drawn anywhere but at his own gun would show a shot from nowhere.
std::string muzzleOutsideHim(const GangsterScript& gangster)
{
    const SceneObject* muzzle = gangster.MuzzlePoint.get();
    if (!muzzle || muzzle->isDescendantOf(gangster.object()))
        return "";
    return "names no object inside his own model";
}

// A preset code he has no step for would hold the hostage with no way to tell him apart.
std::string unusedStateCode(const GangsterScript& gangster)
{
    const int code = gangster.state;
    if (code == GangsterScript::STATE_IDLE || code == GangsterScript::STATE_RUN
        || code == GangsterScript::STATE_DIE)
        return "";
    return "is none of 1 (holding), 4 (running) and 6 (dead)";
}

} // namespace

void GangsterScript::reflect(ClassBuilder<GangsterScript>& c)
{
    c.field("state", &GangsterScript::state)
        .check(unusedStateCode)
        .field("TimeToKill", &GangsterScript::TimeToKill)
        .field("MuzzleFX", &GangsterScript::MuzzleFX)
        .field("MuzzlePoint", &GangsterScript::MuzzlePoint)
        .check(muzzleOutsideHim);
    // Without it neither his run nor his death shows.
    c.check("animation", [](const GangsterScript& g) -> std::string {
        return g.object().getBehaviour<StateAnimator>() ? ""
                                                        : "needs a StateAnimator on its object";
    });
    // Without his hit points no shot kills him, and the mission cannot be won.
    c.check("damage", [](const GangsterScript& g) -> std::string {
        return g.object().getBehaviour<DamageManager>() ? ""
                                                        : "needs a DamageManager on its object";
    });
    c.op("changeState", &GangsterScript::changeStateText)
        .op("OnBulletFire", &GangsterScript::OnBulletFire)
        .op("createMuzzle", &GangsterScript::createMuzzle)
        .op("runGangster", &GangsterScript::runGangster)
        .op("OnDie", &GangsterScript::OnDie);
}

void GangsterScript::changeState(int _state)
{
    state = guardedState(state, _state, STATE_DIE);
}

void GangsterScript::changeStateText(const std::string& code)
{
    if (const std::optional<int> requested = parseStateCode(code))
        changeState(*requested);
}

StateAnimator* GangsterScript::animator() const
{
    return object().getBehaviour<StateAnimator>();
}

void GangsterScript::onStarted()
{
    subscribe(*this, {"OnBulletFire", "runGangster"});
    timer = 0.0f;
}

void GangsterScript::onFrame()
{
    if (state == STATE_RUN)
        stepping(object(), kRunSpeed, engine().time().deltaTime());
}

// Every shot heard while he holds her schedules a shot of his own.
void GangsterScript::OnBulletFire()
{
    if (holding())
        delayedCall("createMuzzle", kReactionTime);
}

// Whether she dies does not hang on the flash: a missing picture must not take away the
// mission's only way to be lost.
void GangsterScript::createMuzzle()
{
    if (!holding())
        return;
    showMuzzleFlash();
    NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
    center.PostNotification(this, "HostageDie");
    center.PostNotification(this, "OnGameOver");
}

void GangsterScript::showMuzzleFlash()
{
    const SceneObject* flash = MuzzleFX.get();
    SceneObject* muzzle = MuzzlePoint.get();
    if (!flash || !muzzle)
        return;
    SceneObject& copy = scene().instantiate(*flash, muzzle->position(), muzzle->rotation(), muzzle);
    copy.destroy(kMuzzleLifetime);
}

// Told twice (her death reported by his shot and by a bullet), he turns about twice.
void GangsterScript::runGangster()
{
    if (state == STATE_DIE)
        return;
    object().rotate(glm::vec3(0.0f, 180.0f, 0.0f), true);
    if (StateAnimator* motions = animator())
        motions->setBool("run", true);
    state = STATE_RUN;
}

// The dead code is set before "OnRelease" goes out, so that nothing she does in answer finds
// him still holding her.
void GangsterScript::OnDie()
{
    state = STATE_DIE;
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "OnRelease");
    if (StateAnimator* motions = animator())
        motions->setBool("die", true);
}
