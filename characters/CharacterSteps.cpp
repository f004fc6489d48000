#include "characters/CharacterSteps.h"

#include "core/NotificationCenter.h"
#include "engine/animation/ClipPlayer.h"
#include "engine/core/Color.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

namespace CharacterSteps {

namespace {

constexpr glm::vec3 kWorldUp {0.0f, 1.0f, 0.0f};
// Below this length a direction has no way to point.
constexpr float kTinyLength = 1e-6f;
// A contact moving down more steeply than this is a step down onto something.
constexpr float kSteppingDown = -0.3f;
constexpr int kSlowestTurn = 90;
constexpr int kFastestTurn = 270;

// Which way an object faces: its heading about the world's up axis (radians from +Z toward +X)
// and its pitch above the level (radians, negative below). A facing kept as these two can turn
// all the way round without passing over the top, and so without rolling the object over.
struct Facing {
    float heading;
    float pitch;
};

float pitchOf(const glm::vec3& direction)
{
    return std::atan2(direction.y, glm::length(glm::vec2(direction.x, direction.z)));
}

Facing facingOf(const SceneObject& character)
{
    const glm::vec3 forward = character.forward();
    glm::vec3 level(forward.x, 0.0f, forward.z);
    // Facing straight up the top of the head points back, and straight down it points ahead:
    // the heading is still there.
    if (glm::length(level) < kTinyLength) {
        const glm::vec3 up = character.up();
        level = glm::vec3(up.x, 0.0f, up.z) * (forward.y > 0.0f ? -1.0f : 1.0f);
    }
    return {std::atan2(level.x, level.z), pitchOf(forward)};
}

// Straight above or below has no heading of its own: the one the character has is kept.
Facing facingAlong(const glm::vec3& direction, float heading)
{
    if (glm::length(glm::vec2(direction.x, direction.z)) >= kTinyLength)
        heading = std::atan2(direction.x, direction.z);
    return {heading, pitchOf(direction)};
}

// Heading and pitch turn together, by at most `maxRadians` in all: the facing moves no further
// than that, since a turn of the heading moves it less the more it is pitched.
Facing turned(const Facing& from, const Facing& to, float maxRadians)
{
    // The short way round; straight behind, either way is as short.
    const float heading = std::remainder(to.heading - from.heading, glm::two_pi<float>());
    const float pitch = to.pitch - from.pitch;
    const float angle = std::hypot(heading, pitch);
    const float share = angle > maxRadians ? std::max(maxRadians, 0.0f) / angle : 1.0f;
    return {from.heading + heading * share, from.pitch + pitch * share};
}

// The world's up stays the character's up as far as the pitch lets it: he never rolls.
glm::quat rotationOf(const Facing& facing)
{
    return glm::angleAxis(facing.heading, kWorldUp)
        * glm::angleAxis(-facing.pitch, glm::vec3(1.0f, 0.0f, 0.0f));
}

void steer(SceneObject& character, const glm::vec3& toTarget, float turnRate, float deltaTime)
{
    // The character exactly on its target has no way to turn: it keeps its facing.
    if (glm::length(toTarget) < kTinyLength)
        return;
    const Facing from = facingOf(character);
    const Facing to = facingAlong(toTarget, from.heading);
    character.setRotation(rotationOf(turned(from, to, turnRate * deltaTime)));
}

} // namespace

int guardedState(int state, int requested, int deadCode)
{
    return state == deadCode ? state : requested;
}

int guardedStateKeepingRunners(int state, int requested, int deadCode, int runCode)
{
    if (state == runCode && requested != deadCode)
        return state;
    return guardedState(state, requested, deadCode);
}

std::optional<int> parseStateCode(const std::string& text)
{
    int code = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, code);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return code;
}

bool parseFlag(const std::string& text)
{
    return text == "true" || text == "1";
}

void subscribe(Behaviour& character, std::initializer_list<const char*> notifications)
{
    NotificationCenter& center = NotificationCenter::DefaultCenter(character.scene());
    for (const char* name : notifications)
        center.AddObserver(character, name);
}

SceneObject* waypoint(const std::vector<Ref<SceneObject>>& route, int index)
{
    if (index < 0 || index >= static_cast<int>(route.size()))
        return nullptr;
    return route[static_cast<size_t>(index)].get();
}

void stepping(SceneObject& character, float speed, float deltaTime)
{
    character.translate(glm::vec3(0.0f, 0.0f, speed * deltaTime), true);
}

void moverWalking(CharacterMover& mover, const SceneObject& character, float speed)
{
    mover.simpleMove(character.forward() * speed);
}

void steerFlat(SceneObject& character, const glm::vec3& target, float turnRate, float deltaTime)
{
    glm::vec3 toTarget = target - character.position();
    toTarget.y = 0.0f;
    steer(character, toTarget, turnRate, deltaTime);
}

void steerFull(SceneObject& character, const glm::vec3& target, float turnRate, float deltaTime)
{
    steer(character, target - character.position(), turnRate, deltaTime);
}

bool arrivedHorizontal(const glm::vec3& position, const glm::vec3& target, float radius)
{
    return glm::distance(position, glm::vec3(target.x, position.y, target.z)) < radius;
}

bool arrivedFull(const glm::vec3& position, const glm::vec3& target, float radius)
{
    return glm::distance(position, target) < radius;
}

bool arrivedByOriginDistance(const glm::vec3& position, const glm::vec3& target, float radius)
{
    return std::abs(glm::length(position) - glm::length(target)) < radius;
}

void SetKinematic(SceneObject& character, bool newValue)
{
    for (PhysicsBody* body : character.getBehavioursInChildren<PhysicsBody>())
        body->isKinematic = newValue;
}

void disableAnimator(SceneObject& character, Behaviour* animationDriver)
{
    if (CharacterMover* mover = character.getBehaviour<CharacterMover>())
        mover->setColliderEnabled(false);
    SetKinematic(character, false);
    if (animationDriver)
        animationDriver->setEnabled(false);
}

const StateAct* findAct(std::span<const StateAct> table, int state)
{
    const auto row = std::find_if(
        table.begin(), table.end(), [&](const StateAct& a) { return a.state == state; });
    return row == table.end() ? nullptr : &*row;
}

std::optional<float> motionSpeed(Motion motion, float speed)
{
    switch (motion) {
    case Motion::None:
        return std::nullopt;
    case Motion::Walk:
        return speed;
    case Motion::Run:
        return speed * 2.0f;
    case Motion::Halt:
        return 0.0f;
    }
    return std::nullopt;
}

void playClip(ClipPlayer* clips, const char* clip)
{
    if (clips && clip)
        clips->play(clip);
}

void actOnState(std::span<const StateAct> table, int state, SceneObject& character, float speed)
{
    const StateAct* act = findAct(table, state);
    if (!act)
        return;
    playClip(character.getBehaviour<ClipPlayer>(), act->clip);
    const std::optional<float> moving = motionSpeed(act->motion, speed);
    if (CharacterMover* mover = character.getBehaviour<CharacterMover>(); mover && moving)
        moverWalking(*mover, character, *moving);
}

void dressAtRandom(SceneObject& character, const std::vector<Color>& looks, Random& random)
{
    // The scene must give a "people" model at least one look; with none it keeps its own
    // rather than read past the end of the list.
    if (!character.compareTag("people") || looks.empty() || character.childCount() < 2)
        return;
    if (MeshRenderer* mesh = character.child(1).getBehaviourInChildren<MeshRenderer>())
        mesh->color = looks[static_cast<size_t>(random.range(0, static_cast<int>(looks.size())))];
}

void redrawTurnSide(float& timer, int& direction, float deltaTime, Random& random)
{
    timer += deltaTime;
    if (timer < kTurnSideTime)
        return;
    direction = random.range(0, 2);
    timer = 0.0f;
}

bool bumpedInto(const Contact& contact, const CharacterMover* mover)
{
    if (contact.moveDirection.y < kSteppingDown)
        return false;
    // The mover reports the ground under it on every walk, nearly level with the walk: turning
    // from it would spin every walker in place.
    if (mover
        && contact.normal.y >= std::cos(glm::radians(std::clamp(mover->slopeLimit, 0.0f, 90.0f))))
        return false;
    return true;
}

int drawTurnRate(int direction, Random& random)
{
    // Drawn as one range and mirrored: a range from -90 down to -270 is empty to Random.
    const int rate = random.range(kSlowestTurn, kFastestTurn);
    return direction == 0 ? rate : -rate;
}

void turnAway(
    SceneObject& character, const Contact& contact, int direction, float deltaTime, Random& random)
{
    if (!bumpedInto(contact, character.getBehaviour<CharacterMover>()))
        return;
    character.rotate(
        glm::vec3(0.0f, static_cast<float>(drawTurnRate(direction, random)) * deltaTime, 0.0f),
        true);
}

} // namespace CharacterSteps
