#pragma once

#include "engine/physics/Collider.h"

#include <vector>

// A walking character's upright capsule, moved by the game with move() or simpleMove(): it
// slides along what it meets, climbs steps up to stepOffset, walks slopes up to slopeLimit and
// stands on the ground. It sweeps its capsule through the world (no solver, no forces), meeting
// colliders without a PhysicsBody and other movers; rigid bodies, and everything on its own
// object and below it (its own body parts), are passed through.
//
// The capsule is itself a collider in the world while the mover is active and enabled and its
// collider is enabled: ray casts hit it (RayHit.collider is the mover), other movers stop at it.
//
// Contacts: each move() calls onContact on its object's behaviours once for every collider it
// met during that move, the ground it stands on included, with Contact.moveDirection the
// direction of the move.
class CharacterMover : public Collider {
public:
    static constexpr const char* kClassName = "CharacterMover";
    static void reflect(ClassBuilder<CharacterMover>& c)
    {
        c.field("radius", &CharacterMover::radius)
            .field("height", &CharacterMover::height)
            .field("stepOffset", &CharacterMover::stepOffset)
            .field("slopeLimit", &CharacterMover::slopeLimit)
            .field("colliderEnabled", &CharacterMover::colliderEnabled_);
        reflectCenter(c);
    }

    CharacterMover() { center = glm::vec3(0.0f, 0.9f, 0.0f); }

    float radius = 0.4f;
    // The whole height, round ends included.
    float height = 1.8f;
    // Metres; the highest step it walks up (and down) without falling.
    float stepOffset = 0.3f;
    // Degrees; steeper ground is a wall to climb and a slope to slide down.
    float slopeLimit = 45.0f;

    // Moves by `displacement` (world metres) at once, stopping at and sliding along what it
    // meets. True when it met anything, the ground included.
    bool move(const glm::vec3& displacement);
    // Walks at `velocity` (its y is ignored) for the frame's delta time, falling under gravity
    // when not on the ground. Returns isGrounded().
    bool simpleMove(const glm::vec3& velocity);
    // Whether the last move ended standing on walkable ground.
    bool isGrounded() const { return grounded_; }

    // Switched off, the capsule leaves the world: ray casts and other movers pass through it.
    // It still moves and slides against the world itself.
    void setColliderEnabled(bool enabled);
    bool colliderEnabled() const { return colliderEnabled_; }

    ColliderShape shape() const override;
    // Always upright, whatever the object's rotation; `center` turns with its heading alone.
    ColliderPose placement(const ColliderShape& shape) const override;

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    struct Met {
        Collider* collider;
        SceneObject* object;
        glm::vec3 point;
        glm::vec3 normal;
        float distance;
    };

    bool sweep(const glm::vec3& from, const glm::vec3& motion, Met& met);
    void slide(glm::vec3& centre, glm::vec3 motion, bool flattenWalls);
    // Moves down by `distance`; lands on ground within a short probe below too.
    void descend(glm::vec3& centre, float distance);
    glm::vec3 travel(glm::vec3 centre, const glm::vec3& displacement, bool stepUp);
    bool walkable(const glm::vec3& normal) const;
    bool onLedge(const Met& met) const;
    void report(const glm::vec3& displacement);

    bool colliderEnabled_ = true;
    bool grounded_ = false;
    bool landedOnSteep_ = false;
    float verticalSpeed_ = 0.0f;
    // The move's shape, and where its bottom was when the move began.
    ColliderShape sweptShape_;
    float feet_ = 0.0f;
    std::vector<Met> met_;
};
