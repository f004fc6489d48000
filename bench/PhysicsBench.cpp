// Benchmarks of the physics: long ray casts through a populated scene, steps of many rigid
// bodies and ragdolls, character moves. Scenes are built in code outside the timed loops; each
// benchmark checks its own work was done.

#include "app/GameRegistry.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RagdollJoint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times ray casts, physics steps and character moves by calling the physics world or the mover
// directly, so that the rest of a frame stays out of the figures. Each benchmark builds a
// PhysicsBenchWorld, adds its objects and runs one frame before timing. The ray, still-scene and
// mover benchmarks share the scenery of populate, while the crate and ragdoll ones need only the
// ground. Moving scenes are restarted every 150 steps with the clock paused, so they do not settle
// into rest for the remainder of a run.
constexpr float kStep = 0.02f;

struct PhysicsBenchWorld {
    PhysicsBenchWorld()
    {
        log.setEcho(false);
        registerAllBehaviours(registry);
        engine = std::make_unique<Engine>(registry, store, log, Engine::Settings {"scenes", 1});
        engine->createScene("physics bench");
    }

    Scene& scene() { return *engine->scene(); }
    PhysicsWorld& physics() { return scene().physics(); }

    // The position is set after the parent is given and is a world position, so callers pass world
    // coordinates for children too, as figure does with its offsets from at.
    SceneObject& object(const std::string& name, const glm::vec3& at, SceneObject* parent = nullptr)
    {
        SceneObject& o = scene().createObject(name, parent);
        o.setPosition(at);
        return o;
    }

    void ground()
    {
        SceneObject& g = object("Ground", {0, 0, 0});
        g.setLocalScale({600, 1, 600});
        g.addBehaviour<MeshRenderer>().mesh = "plane";
        g.addBehaviour<MeshCollider>();
    }

    Log log;
    KeyValueStore store {":memory:", &log};
    BehaviourRegistry registry;
    std::unique_ptr<Engine> engine;
    // A fixed seed gives each new world the same sequence of draws. BM_Raycast450m goes on drawing
    // after populate, so an extra draw there would change its rays as well.
    Random random {7};
};

// A figure as the game builds one: a mover's capsule with body parts below it.
void figure(PhysicsBenchWorld& w, const glm::vec3& at)
{
    // The point given is on the ground between the feet: the legs are centred at 0.45 and 0.9
    // high, so they reach from 0 to 0.9, and the head spans 1.63 to 1.87.
    SceneObject& root = w.object("Figure", at);
    root.addBehaviour<CharacterMover>();
    SceneObject& torso = w.object("Torso", at + glm::vec3(0, 1.3f, 0), &root);
    auto& chest = torso.addBehaviour<CapsuleCollider>();
    chest.radius = 0.18f;
    chest.height = 0.7f;
    w.object("Head", at + glm::vec3(0, 1.75f, 0), &root).addBehaviour<SphereCollider>().radius
        = 0.12f;
    for (const float side : {-0.1f, 0.1f})
        w.object("Leg", at + glm::vec3(side, 0.45f, 0), &root).addBehaviour<BoxCollider>().size
            = {0.14f, 0.9f, 0.14f};
}

// 500 buildings, crates and walls and 100 figures over 400 m x 400 m.
void populate(PhysicsBenchWorld& w)
{
    w.ground();
    Random& r = w.random;
    for (int i = 0; i < 500; ++i) {
        // The size is drawn first because the height decides the position: a box 10 high is
        // centred at y = 5 and so stands on the ground.
        const glm::vec3 size(r.range(0.3f, 12.0f), r.range(0.3f, 15.0f), r.range(0.3f, 12.0f));
        SceneObject& box
            = w.object("Box", {r.range(-200.0f, 200.0f), size.y / 2, r.range(-200.0f, 200.0f)});
        box.setEulerAngles({0, r.range(0.0f, 90.0f), 0});
        box.addBehaviour<BoxCollider>().size = size;
    }
    for (int i = 0; i < 100; ++i)
        figure(w, {r.range(-200.0f, 200.0f), 0, r.range(-200.0f, 200.0f)});
    w.engine->runFrame(kStep);
    // Callers cast rays or move a mover straight after this, without a step of their own, so the
    // physics world must already hold the poses of the objects.
    w.physics().syncTransforms();
}

// One closest-hit ray 450 m long, from a sniper's perch at the edge to a point in the scene.
void BM_Raycast450m(benchmark::State& state)
{
    PhysicsBenchWorld w;
    populate(w);
    const glm::vec3 eye {0, 25, -260};
    std::vector<glm::vec3> directions;
    // Targets are drawn ahead, so the loop times no random numbers. A direction is target minus
    // eye and is not normalised. The farthest targets, near x = 200, z = 200, are about 502 m
    // away, beyond the 450 m of the cast, so not every ray needs to hit.
    for (int i = 0; i < 1024; ++i)
        directions.push_back(glm::vec3(w.random.range(-200.0f, 200.0f), w.random.range(0.0f, 2.0f),
                                 w.random.range(-200.0f, 200.0f))
            - eye);
    long hits = 0;
    size_t next = 0;

    for (auto _ : state) {
        RayHit hit;
        // Summing the results counts the hits for the check and for hit%.
        hits += w.physics().raycast(eye, directions[next], 450, hit);
        next = (next + 1) % directions.size();
    }

    if (hits == 0)
        state.SkipWithError("no ray hit anything");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.counters["hit%"]
        = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast450m);

// One step of the ray benchmark's scene with nothing moving: what copying 1,000 colliders'
// poses from their objects costs.
void BM_StepStillScene(benchmark::State& state)
{
    PhysicsBenchWorld w;
    populate(w);
    // Root 0 is the ground, which populate makes first, so root 1 is the first box. It has no
    // PhysicsBody, and its position must therefore be exactly the same afterwards.
    SceneObject& box = w.scene().rootObject(1);
    const glm::vec3 start = box.position();

    for (auto _ : state)
        w.physics().step(kStep);

    if (box.position() != start)
        state.SkipWithError("the scenery moved");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_StepStillScene);

// 100 boxes dropped in a heap onto the ground, dropped again every 150 steps (3 s): falling,
// landing and piling up.
void BM_Step100Bodies(benchmark::State& state)
{
    PhysicsBenchWorld w;
    w.ground();
    std::vector<PhysicsBody*> bodies;
    std::vector<glm::vec3> starts;
    for (int i = 0; i < 100; ++i) {
        // Four layers of 5 by 5. Crate 37 is at x = 2 * 0.9 = 1.8, y = 1 + 1 * 1.2 = 2.2 and z = 2
        // * 0.9 = 1.8. With sides of 0.6 the crates start 0.3 apart sideways and do not overlap.
        starts.push_back({static_cast<float>(i % 5) * 0.9f,
            1.0f + static_cast<float>(i / 25) * 1.2f, static_cast<float>(i / 5 % 5) * 0.9f});
        SceneObject& o = w.object("Crate", starts.back());
        o.addBehaviour<BoxCollider>().size = glm::vec3(0.6f);
        bodies.push_back(&o.addBehaviour<PhysicsBody>());
    }
    w.engine->runFrame(kStep);
    long steps = 0;

    for (auto _ : state) {
        // Counting before the test puts the first reset at step 150, since the crates already
        // stand at their starts. Rotation is not set back, so later drops begin with the crates
        // turned as they had landed.
        if (++steps % 150 == 0) {
            state.PauseTiming();
            for (size_t i = 0; i < bodies.size(); ++i) {
                bodies[i]->object().setPosition(starts[i]);
                bodies[i]->setVelocity(glm::vec3(0));
            }
            state.ResumeTiming();
        }
        w.physics().step(kStep);
    }

    // A reset is followed by a step in the same iteration, so even a run that ends on one leaves
    // the crate away from its start.
    if (bodies.front()->object().position() == starts.front())
        state.SkipWithError("the bodies did not move");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Step100Bodies);

// 10 ragdolls of 10 capsules with 90 joints, thrown and left to collapse, thrown again every
// 150 steps.
void BM_Step10Ragdolls(benchmark::State& state)
{
    PhysicsBenchWorld w;
    w.ground();
    // The parent is an index into the same table and must be smaller than the part's own, because
    // the parts are made in order. The position is in the figure's space, and centre shifts the
    // capsule up or down from it: part 2 is at 1.62 with its capsule at 1.45, halfway to part 4 at
    // 1.28.
    struct Part {
        int parent;
        glm::vec3 at;
        float radius, height, centre;
        const char* kind;
    };
    const Part parts[] = {
        {-1, {0, 1.0f, 0}, 0.17f, 0.8f, 0.35f, ""},
        {0, {0, 1.78f, 0}, 0.11f, 0.28f, 0.15f, "cone"},
        {0, {-0.25f, 1.62f, 0}, 0.06f, 0.32f, -0.17f, "cone"},
        {0, {0.25f, 1.62f, 0}, 0.06f, 0.32f, -0.17f, "cone"},
        {2, {-0.25f, 1.28f, 0}, 0.05f, 0.3f, -0.15f, "hinge"},
        {3, {0.25f, 1.28f, 0}, 0.05f, 0.3f, -0.15f, "hinge"},
        {0, {-0.1f, 0.9f, 0}, 0.07f, 0.42f, -0.21f, "cone"},
        {0, {0.1f, 0.9f, 0}, 0.07f, 0.42f, -0.21f, "cone"},
        {6, {-0.1f, 0.46f, 0}, 0.06f, 0.4f, -0.2f, "hinge"},
        {7, {0.1f, 0.46f, 0}, 0.06f, 0.4f, -0.2f, "hinge"},
    };
    std::vector<SceneObject*> roots;
    for (int d = 0; d < 10; ++d) {
        SceneObject& figureRoot = w.object("Ragdoll", {static_cast<float>(d) * 1.5f, 0.5f, 0});
        roots.push_back(&figureRoot);
        std::vector<SceneObject*> made;
        for (const Part& p : parts) {
            // Turns the table's position into a world position, as object expects, even where the
            // parent is another part.
            SceneObject& o = w.object("Part", figureRoot.transformPoint(p.at),
                p.parent < 0 ? &figureRoot : made[p.parent]);
            auto& capsule = o.addBehaviour<CapsuleCollider>();
            capsule.radius = p.radius;
            capsule.height = p.height;
            capsule.center = {0, p.centre, 0};
            // Mass follows thickness: 1.7 for the part of radius 0.17 and 0.5 for those of 0.05.
            o.addBehaviour<PhysicsBody>().mass = 10 * p.radius;
            if (p.parent >= 0) {
                auto& joint = o.addBehaviour<RagdollJoint>();
                // The parent's body exists by now, as it was added in an earlier pass of this
                // loop. Part 0 has no joint, which leaves nine to a ragdoll.
                joint.connectedBody = made[p.parent]->getBehaviour<PhysicsBody>();
                joint.kind = p.kind;
            }
            made.push_back(&o);
        }
    }
    w.engine->runFrame(kStep);
    std::vector<PhysicsBody*> torsos;
    // Part 0 is the only direct child of a figure's root; the other parts hang below it.
    for (SceneObject* root : roots)
        torsos.push_back(root->child(0).getBehaviour<PhysicsBody>());
    const glm::vec3 start = torsos.front()->object().position();
    long steps = 0;

    for (auto _ : state) {
        // Counting after the test throws the ragdolls on the first step, then on the 151st. Only
        // the torsos are given a velocity, so the joints must pull the limbs along, and each later
        // throw starts from where the ragdolls lie.
        if (steps++ % 150 == 0) {
            state.PauseTiming();
            for (PhysicsBody* torso : torsos)
                torso->setVelocity({0, 6, 2});
            state.ResumeTiming();
        }
        w.physics().step(kStep);
    }

    if (torsos.front()->object().position() == start)
        state.SkipWithError("the ragdolls did not move");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Step10Ragdolls);

// One move() of a walking mover, among the scenery and figures of the ray benchmark.
void BM_MoverMove(benchmark::State& state)
{
    PhysicsBenchWorld w;
    populate(w);
    // Open ground: box centres keep to z = -200 or more and no box reaches 9 m from its centre, so
    // the walk at z = -230 is clear.
    SceneObject& walker = w.object("Walker", {0, 0.01f, -230});
    auto& mover = walker.addBehaviour<CharacterMover>();
    // The walker was added after populate had synchronised the poses, and no frame is run before
    // the first move.
    w.physics().syncTransforms();
    long steps = 0;

    for (auto _ : state) {
        // Back and forth across open ground, 5 cm a move.
        const float way = (steps++ / 400) % 2 == 0 ? 1.0f : -1.0f;
        // 400 moves of 0.05 carry the walker from x = 0 to about 20, and the next 400 bring it
        // back. The small downward part keeps it pressed to the ground, which the check after the
        // loop relies on.
        mover.move({0.05f * way, -0.01f, 0});
    }

    if (!mover.isGrounded())
        state.SkipWithError("the mover left the ground");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MoverMove);

} // namespace
