#include "characters/ParachuteEnemyScript.h"

#include "characters/CharacterSteps.h"
#include "core/DamageManager.h"
#include "core/NotificationCenter.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/SceneObject.h"

#include <glm/vec3.hpp>
#include <vector>

void ParachuteEnemyScript::reflect(ClassBuilder<ParachuteEnemyScript>& c)
{
    c.field("Parachute", &ParachuteEnemyScript::Parachute)
        // Removing the canopy must not remove him with it.
        .check([](const ParachuteEnemyScript& p) -> std::string {
            const SceneObject* canopy = p.Parachute.get();
            const SceneObject& self = p.object();
            const bool carriesHim = canopy && (canopy == &self || self.isDescendantOf(*canopy));
            return carriesHim ? "must not be the parachutist himself or what carries him" : "";
        })
        .field("isDead", &ParachuteEnemyScript::isDead);
    // His own body is the one that falls under the canopy and takes the kick; without it the
    // first body found would be a bone's.
    c.check("body", [](const ParachuteEnemyScript& p) -> std::string {
        return p.object().getBehaviour<PhysicsBody>() ? "" : "needs a PhysicsBody on its object";
    });
    // Only the root's own collider tells him of the ground: a landing would go unnoticed.
    c.check("ground contact", [](const ParachuteEnemyScript& p) -> std::string {
        return p.object().getBehaviour<Collider>() ? "" : "needs a Collider on its object";
    });
    // Without his hit points no shot kills him, and every landing is an escape.
    c.check("damage", [](const ParachuteEnemyScript& p) -> std::string {
        return p.object().getBehaviour<DamageManager>() ? ""
                                                        : "needs a DamageManager on its object";
    });
    c.op("SetRagdoll", &ParachuteEnemyScript::SetRagdollText)
        .op("OnDie", &ParachuteEnemyScript::OnDie);
}

void ParachuteEnemyScript::onStarted()
{
    SetRagdoll(false);
}

void ParachuteEnemyScript::SetRagdoll(bool value)
{
    const std::vector<PhysicsBody*> bodies = object().getBehavioursInChildren<PhysicsBody>();
    if (bodies.empty())
        return;
    PhysicsBody& root = *bodies.front();
    if (value)
        kick(root);
    for (size_t i = 1; i < bodies.size(); ++i)
        setBone(*bodies[i], value, root.drag);
}

void ParachuteEnemyScript::SetRagdollText(const std::string& value)
{
    SetRagdoll(CharacterSteps::parseFlag(value));
}

void ParachuteEnemyScript::kick(PhysicsBody& root)
{
    root.drag = 0.0f;
    const glm::vec3 blast = object().position() - glm::vec3(0.0f, kKickDepth, 0.0f);
    root.addExplosionForce(kKickForce, blast, kKickRadius, kKickUpwardsModifier);
    if (SceneObject* canopy = Parachute.get())
        canopy->destroy(kParachuteLifetime);
}

void ParachuteEnemyScript::setBone(PhysicsBody& bone, bool value, float rootDrag)
{
    bone.freezeRotation = !value;
    bone.drag = value ? 0.0f : rootDrag;
}

void ParachuteEnemyScript::OnDie()
{
    SetRagdoll(true);
    isDead = true;
}

// Every touch of the ground while alive is an escape again; the mission controller shows one
// result.
void ParachuteEnemyScript::onContact(const Contact& contact)
{
    if (isDead || !contact.other || !contact.other->compareTag(kGroundTag))
        return;
    NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
}
