#pragma once

#include "engine/scene/Ref.h"

#include <glm/vec3.hpp>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Behaviour;
class CharacterMover;
class ClipPlayer;
class Random;
struct Color;
class SceneObject;
struct Contact;

// The steps every scripted character is built from. The character classes share these
// conventions rather than a base class, so each class names the steps it takes, in its order;
// only the crowd models, alike but for their state tables, share one (Bystander).
namespace CharacterSteps {

// --- State code ------------------------------------------------------------------------------

// The guarded setter: nothing leaves the dead code.
int guardedState(int state, int requested, int deadCode);
// The same for the classes whose runners keep running: from the run code only death is taken.
int guardedStateKeepingRunners(int state, int requested, int deadCode, int runCode);
// Scene events pass their arguments as text; a code that is not a whole number is no request.
std::optional<int> parseStateCode(const std::string& text);
// "true" or "1"; anything else is false, as the animators read their parameters.
bool parseFlag(const std::string& text);

// --- Notifications ---------------------------------------------------------------------------

// Each handler is the character's operation named like its notification.
void subscribe(Behaviour& character, std::initializer_list<const char*> notifications);

// --- Routes --------------------------------------------------------------------------------

// Waypoint `index` of a route; null past either end or where the scene left it unset, so
// that a short route is a waypoint less, never a read past its end.
SceneObject* waypoint(const std::vector<Ref<SceneObject>>& route, int index);

// --- Moving ----------------------------------------------------------------------------------

// Stepping: along the object's own forward axis, past whatever is in the way.
void stepping(SceneObject& character, float speed, float deltaTime);
// Mover walking: the mover applies gravity and the frame time itself.
void moverWalking(CharacterMover& mover, const SceneObject& character, float speed);

// --- Steering --------------------------------------------------------------------------------

// Both turn the character toward `target` by at most turnRate x deltaTime radians (turnRate in
// radians per second), its heading about the world's up axis and its pitch together, with the
// world's up as its up: he never rolls, and a turn to a point behind him goes round, never
// over the top. On its target he keeps his facing.
//
// Flat: toward the level, the target's height ignored: an upright character turns only about
// the world's up axis and stays upright.
void steerFlat(SceneObject& character, const glm::vec3& target, float turnRate, float deltaTime);
// Full: he pitches toward points above or below him too, up to straight up or down.
void steerFull(SceneObject& character, const glm::vec3& target, float turnRate, float deltaTime);

// --- Arrival tests ---------------------------------------------------------------------------

bool arrivedHorizontal(const glm::vec3& position, const glm::vec3& target, float radius);
bool arrivedFull(const glm::vec3& position, const glm::vec3& target, float radius);
// The car classes compare distances from the world origin, not the distance between the two
// points: it also holds far from the waypoint wherever both are as far from the origin.
bool arrivedByOriginDistance(const glm::vec3& position, const glm::vec3& target, float radius);

// --- Ragdoll and death -----------------------------------------------------------------------

// Kinematic bodies follow the animated skeleton; the others fall under physics.
void SetKinematic(SceneObject& character, bool newValue);
// The death of a ragdoll: the capsule leaves the world first, so that no bullet or mover meets
// it while the bodies fall, and the driver stops last, so it no longer poses the skeleton.
void disableAnimator(SceneObject& character, Behaviour* animationDriver);

// --- What each state plays and how it moves --------------------------------------------------

enum class Motion {
    // No movement at all.
    None,
    // At the character's speed.
    Walk,
    // At twice its speed.
    Run,
    // A mover walk at zero velocity: standing, yet still under gravity.
    Halt,
};

// One row of a class's state table; clip null plays nothing.
struct StateAct {
    int state;
    const char* clip;
    Motion motion;
};

// The row of `state`, or null for a code the table does not list.
const StateAct* findAct(std::span<const StateAct> table, int state);
// The speed a motion moves at; null for a motion that does not move.
std::optional<float> motionSpeed(Motion motion, float speed);
// A request for the clip already playing goes on with it (ClipPlayer::play).
void playClip(ClipPlayer* clips, const char* clip);
// The row's clip, then its motion as a mover walk along the forward direction.
void actOnState(std::span<const StateAct> table, int state, SceneObject& character, float speed);

// --- Bystanders ------------------------------------------------------------------------------

// A "people"-tagged model takes a look from `looks` at random, on the first mesh of its second
// child (child index 1). Without a look, a second child or a mesh there it keeps its own.
void dressAtRandom(SceneObject& character, const std::vector<Color>& looks, Random& random);

// Seconds a bystander keeps turning to the same side.
inline constexpr float kTurnSideTime = 3.0f;

// Every kTurnSideTime seconds the side to turn to is drawn again: 0 or 1.
void redrawTurnSide(float& timer, int& direction, float deltaTime, Random& random);
// Whether a contact is something to turn away from: not a step down onto something, and not
// the ground the mover walks on.
bool bumpedInto(const Contact& contact, const CharacterMover* mover);
// Degrees per second: 90 up to 270 (270 excluded), negative for side 1.
int drawTurnRate(int direction, Random& random);
// Turns about the character's own up axis, away from what its mover bumped into.
void turnAway(
    SceneObject& character, const Contact& contact, int direction, float deltaTime, Random& random);

} // namespace CharacterSteps
