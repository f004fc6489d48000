#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

class PhysicsBody;

// An enemy coming down by parachute: if he reaches the ground alive he has escaped. Killed in
// the air, his body goes limp, is kicked upward and loses its canopy.
//
// His root object carries the dynamic body that falls (its drag is the canopy's braking) and the
// collider that meets the ground; the bones below carry jointed bodies that hang from it with
// their rotations frozen until he dies. Every surface he can land on is tagged "ground", so a
// landing alive is always an escape. His death comes from the DamageManager on his root.
class ParachuteEnemyScript : public Behaviour {
public:
    static constexpr const char* kClassName = "ParachuteEnemyScript";
    static void reflect(ClassBuilder<ParachuteEnemyScript>& c);

    static constexpr const char* kGroundTag = "ground";

    // The kick at death, presentation only: a blast of kKickForce newton seconds kKickDepth
    // metres under him, thrown upward by kKickUpwardsModifier metres of the blast's lowering.
    static constexpr float kKickForce = 150.0f;
    static constexpr float kKickDepth = 10.0f;
    static constexpr float kKickUpwardsModifier = 100.0f;
    // Metres the blast is measured against. A radius of the depth itself puts his body at the
    // blast's edge, where it takes nothing; twice the depth reaches it with half the blast.
    static constexpr float kKickRadius = 2.0f * kKickDepth;
    // Seconds the canopy stays after his death.
    static constexpr float kParachuteLifetime = 1.5f;

    // The canopy, removed after his death; none leaves nothing to remove.
    Ref<SceneObject> Parachute;
    bool isDead = false;

    // true: the ragdoll of a dead man, kicked upward; false: the bones hang stiff from the
    // root, braked as it is.
    void SetRagdoll(bool value);
    void OnDie();

protected:
    void onStarted() override;
    void onContact(const Contact& contact) override;

private:
    // The same, for scene events, which pass their arguments as text.
    void SetRagdollText(const std::string& value);

    // SetRagdoll, step by step: the root's body first, then every other body.
    void kick(PhysicsBody& root);
    static void setBone(PhysicsBody& bone, bool value, float rootDrag);
};
