/*
 * Makes copies of random templates, at most one a frame: onFrame checks whether the spawner is
 * awake, recounts the surviving copies, and spawns when there is room and enough time has passed.
 * The template is drawn ahead, at the start and after each spawn, and waits in indexSpawn. The
 * recount must come before roomForOne, which relies on ObjectsNumber being current.
 */
#include "characters/EnemySpawner.h"

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace {

const glm::vec3 kDown {0.0f, -1.0f, 0.0f};

// A spawner with nothing to copy, or a gap in its list, would stand idle for the whole mission.
std::string templatesFault(const EnemySpawner& spawner)
{
    if (spawner.Objectman.empty())
        return "names no template to spawn";
    for (size_t i = 0; i < spawner.Objectman.size(); ++i)
        if (!spawner.Objectman[i]) {
            std::string fault = "entry ";
            fault.append(std::to_string(i)).append(" names no template");
            return fault;
        }
    return "";
}

// An offset along one side of the box: from -trunc(half) up to trunc(half), the upper end
// excluded, so a side of 1 gives 0 and one of 7 gives -3 to 2.
int drawOffset(Random& random, float side)
{
    const int half = static_cast<int>(std::trunc(0.5f * side));
    return random.range(-half, half);
}

} // namespace

void EnemySpawner::reflect(ClassBuilder<EnemySpawner>& c)
{
    c.field("Objectman", &EnemySpawner::Objectman)
        .check(templatesFault)
        .field("TimeSpawn", &EnemySpawner::TimeSpawn)
        .check(atLeast(0.0))
        .field("MaxObject", &EnemySpawner::MaxObject)
        .check(atLeast(1.0))
        .field("PlayerTag", &EnemySpawner::PlayerTag)
        .field("PlayerEnter", &EnemySpawner::PlayerEnter);
}

void EnemySpawner::onStarted()
{
    indexSpawn = drawTemplateIndex();
    // Counting from the start makes the first copy wait out TimeSpawn as well.
    timetemp = engine().time().time();
}

void EnemySpawner::onFrame()
{
    OnActive = !PlayerEnter || playerNear();
    // The spawn clock is not moved while asleep. With TimeSpawn at 3, a spawner woken after 60
    // seconds makes one copy at once if there is room, then waits 3 seconds again; missed spawns
    // are not made up.
    if (!OnActive)
        return;
    ObjectExistCheck();
    if (!roomForOne() || !spawnIsDue())
        return;
    timetemp = engine().time().time();
    const glm::vec3 point = spawnPoint();
    // roomForOne has already confirmed that indexSpawn lies in the list and that its entry is not
    // empty, so the dereference relies on that test.
    spawn(*Objectman[static_cast<size_t>(indexSpawn)], DetectGround(point));
    indexSpawn = drawTemplateIndex();
}

bool EnemySpawner::playerNear() const
{
    const glm::vec3 here = object().position();
    // The x scale serves as a full radius here, though it is the full width of the box for
    // spawnPoint: at a scale of 20 an object wakes it from under 20 away, while copies appear at
    // most 10 away along x.
    const float reach = object().localScale().x;
    for (const SceneObject* tagged : scene().findAllWithTag(PlayerTag))
        if (glm::distance(tagged->position(), here) < reach)
            return true;
    return false;
}

void EnemySpawner::ObjectExistCheck()
{
    // A destroyed copy leaves an empty Ref that is not counted, so its place under MaxObject
    // becomes free again.
    ObjectsNumber = static_cast<int>(std::count_if(spawnList.begin(), spawnList.end(),
        [](const Ref<SceneObject>& copy) { return static_cast<bool>(copy); }));
}

bool EnemySpawner::roomForOne() const
{
    const bool templateThere = indexSpawn >= 0 && indexSpawn < static_cast<int>(Objectman.size())
        && Objectman[static_cast<size_t>(indexSpawn)];
    return templateThere && ObjectsNumber < MaxObject;
}

// Strictly later: a spawner that has just spawned waits its whole TimeSpawn.
bool EnemySpawner::spawnIsDue() const
{
    return engine().time().time() > timetemp + static_cast<double>(TimeSpawn);
}

glm::vec3 EnemySpawner::spawnPoint()
{
    Random& random = engine().random();
    const glm::vec3 scale = object().localScale();
    const int dx = drawOffset(random, scale.x);
    const int dz = drawOffset(random, scale.z);
    // Keeps the spawner's own height, from which DetectGround then casts its ray down.
    return object().position() + glm::vec3(static_cast<float>(dx), 0.0f, static_cast<float>(dz));
}

void EnemySpawner::spawn(const SceneObject& model, const glm::vec3& at)
{
    // The quaternion is the identity, w first, so copies start unrotated whatever way the spawner
    // faces.
    SceneObject& copy = scene().instantiate(model, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    spawnList.emplace_back(&copy);
}

int EnemySpawner::drawTemplateIndex()
{
    return engine().random().range(0, static_cast<int>(Objectman.size()));
}

glm::vec3 EnemySpawner::DetectGround(const glm::vec3& position) const
{
    RayHit hit;
    if (scene().physics().raycast(position, kDown, kGroundReach, hit))
        return hit.point;
    return position;
}
