#pragma once

#include "core/Shot.h"
#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

class HitZone;
class Scene;
class SceneObject;
struct RayHit;

// Judges one bullet's flight for the debrief. As the bullet leaves it notes the line of fire
// and the character nearest the crosshair; when the flight ends it writes the shot: what was
// struck, the range, the flight time and the drop, and for a miss how far and which way the
// bullet passed that character's nearest zone. It reads the world and changes nothing.
class ShotJudge {
public:
    // The flight from `from` at muzzle `velocity` under `gravity` (metres a second squared,
    // down); `right` and `up` are the shooter's axes across the line of fire.
    struct LineOfFire {
        glm::vec3 from {0.0f};
        glm::vec3 velocity {0.0f, 0.0f, 1.0f};
        float gravity = 0.0f;
        glm::vec3 right {1.0f, 0.0f, 0.0f};
        glm::vec3 up {0.0f, 1.0f, 0.0f};
    };

    // At the start of the flight.
    void aim(Scene& scene, const LineOfFire& line);
    // Every step of the flight, before it strikes: a zone of the aimed character is measured as
    // the bullet passes its range, where it is then (a running man is missed where he was).
    void flew(const glm::vec3& from, const glm::vec3& to);
    // At the end: `hit` is what the bullet struck (null when it struck nothing), after the hit
    // was dealt, and `flightTime` the seconds it flew to it.
    Shot judge(const RayHit* hit, float flightTime);

    // The character nearest the crosshair, if any was near it.
    const SceneObject* aimed() const { return aimed_.get(); }

private:
    struct AimedZone {
        Ref<HitZone> zone;
        bool passed;
    };
    // Metres across the line of fire (as Shot's missUp, missRight), at a zone's range.
    struct Miss {
        float up;
        float right;
        float range;
        float seconds;
    };

    void measure(AimedZone& aimed);
    void describeHit(const HitZone& zone, Shot& shot) const;
    void measureMiss(Shot& shot);
    // Seconds the flight takes to `along` metres down the line it left along.
    float timeTo(float along) const;
    glm::vec3 pointAt(float seconds) const;
    float dropAfter(float seconds) const;

    LineOfFire line_;
    Ref<SceneObject> aimed_;
    std::vector<AimedZone> zones_;
    std::optional<Miss> nearest_;
};
