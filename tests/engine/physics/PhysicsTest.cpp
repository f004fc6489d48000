/*
 * Runs small worlds through the physics and checks ray casts, rigid bodies, contacts, character
 * movers and ragdolls against results worked out by hand. The helpers at the top build objects
 * from a collider and, where something should move by itself, a PhysicsBody. A test then lets
 * frames pass so that bodies enter the world and steps are taken, and reads back positions,
 * velocities, hits or logged contacts. Settings such as mass and gravity are made before the first
 * frame, pushes mostly after it. Behaviours defined here are registered with the world's registry
 * before they are added.
 */
#include "TestWorld.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Contact.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RagdollJoint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace {

// Keeps every contact its object is told about.
class ContactLog : public Behaviour {
public:
    static constexpr const char* kClassName = "ContactLog";
    static void reflect(ClassBuilder<ContactLog>&) { }

    std::vector<Contact> contacts;

    size_t with(const std::string& tag) const
    {
        // Contacts whose other object is null are passed over rather than followed.
        return static_cast<size_t>(std::count_if(contacts.begin(), contacts.end(),
            [&](const Contact& c) { return c.other && c.other->compareTag(tag); }));
    }

protected:
    void onContact(const Contact& contact) override { contacts.push_back(contact); }
};

// Destroys its object when it touches anything: a grenade, a raindrop.
class DestroyOnContact : public Behaviour {
public:
    static constexpr const char* kClassName = "DestroyOnContact";
    static void reflect(ClassBuilder<DestroyOnContact>&) { }

protected:
    void onContact(const Contact&) override { object().destroy(); }
};

std::string str(const glm::vec3& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z)
        + ")";
}

bool near(const glm::vec3& a, const glm::vec3& b, float tolerance)
{
    return glm::all(glm::epsilonEqual(a, b, tolerance));
}

float degreesBetween(const glm::quat& a, const glm::quat& b)
{
    // From the vector part: acos of a w near 1 has no precision left.
    const glm::quat q = glm::inverse(a) * b;
    // The vector part of a unit quaternion is sin(angle / 2) long: a 30 degree turn gives 0.2588,
    // and twice its arcsine is 30 again. The min keeps a length rounded to just above 1 from
    // turning into NaN.
    return glm::degrees(2.0f * std::asin(std::min(1.0f, glm::length(glm::vec3(q.x, q.y, q.z)))));
}

// The first frame is shorter than a physics step: two frames take one.
void settle(TestWorld& w)
{
    w.frames(2);
}

// The position is in world space even when there is a parent, which is why the ragdoll passes
// points already put through its figure's transform.
SceneObject& make(
    TestWorld& w, const std::string& name, const glm::vec3& at, SceneObject* parent = nullptr)
{
    SceneObject& o = w.scene().createObject(name, parent);
    o.setPosition(at);
    return o;
}

// A 100 m square of ground at y = 0, tagged "ground".
SceneObject& ground(TestWorld& w)
{
    SceneObject& g = make(w, "Ground", {0, 0, 0});
    g.setTag("ground");
    g.setLocalScale({100, 1, 100});
    g.addBehaviour<MeshRenderer>().mesh = "plane";
    g.addBehaviour<MeshCollider>();
    return g;
}

SceneObject& box(TestWorld& w, const std::string& name, const glm::vec3& at, const glm::vec3& size)
{
    SceneObject& o = make(w, name, at);
    o.addBehaviour<BoxCollider>().size = size;
    return o;
}

// The body is returned with its default settings, so a test that needs another mass or no gravity
// sets it before running frames.
PhysicsBody& dynamicBox(
    TestWorld& w, const std::string& name, const glm::vec3& at, const glm::vec3& size)
{
    SceneObject& o = box(w, name, at, size);
    return o.addBehaviour<PhysicsBody>();
}

// --- Ray casts ----------------------------------------------------------------------------

struct RayCase {
    const char* name;
    // Called once the object has its position and rotation; adds the collider and any scale.
    std::function<void(SceneObject&)> build;
    glm::vec3 at;
    glm::vec3 euler;
    glm::vec3 origin;
    // Need not be of unit length: {0, 0, 2} and {3, 4, 0} are used on purpose, and the distance is
    // still expected in metres.
    glm::vec3 direction;
    float distance;
    glm::vec3 normal;
};

TEST(Physics, RaysMeetSmallShapesFarAwayExactly)
{
    const float diagonal = std::sqrt(0.5f);
    const RayCase cases[] = {
        {"a 0.3 m box at 300 m",
            [](SceneObject& o) { o.addBehaviour<BoxCollider>().size = glm::vec3(0.3f); },
            {0, 1.5f, 300}, {0, 0, 0}, {0, 1.5f, 0}, {0, 0, 1}, 299.85f, {0, 0, -1}},
        {"a box doubled by its scale",
            [](SceneObject& o) {
                // The scale makes the box 0.6 m deep, so its near face is 0.3 m before the centre:
                // 300 - 0.3 = 299.7.
                o.setLocalScale(glm::vec3(2));
                o.addBehaviour<BoxCollider>().size = glm::vec3(0.3f);
            },
            {0, 1.5f, 300}, {0, 0, 0}, {0, 1.5f, 0}, {0, 0, 2}, 299.7f, {0, 0, -1}},
        {"a thin capsule's side at 300 m",
            [](SceneObject& o) {
                // The capsule is centred on its object and reaches from y = -0.9 to 0.9. A ray at
                // y = 0.2 meets the straight side, one radius before the axis: 300 - 0.15 =
                // 299.85.
                auto& c = o.addBehaviour<CapsuleCollider>();
                c.radius = 0.15f;
                c.height = 1.8f;
            },
            {0, 0, 300}, {0, 0, 0}, {0, 0.2f, 0}, {0, 0, 1}, 299.85f, {0, 0, -1}},
        {"a capsule's round top from above",
            [](SceneObject& o) {
                // The height counts the round ends, so the top is at 1.8 / 2 = 0.9 and a ray from
                // y = 100 travels 99.1.
                auto& c = o.addBehaviour<CapsuleCollider>();
                c.radius = 0.15f;
                c.height = 1.8f;
            },
            {0, 0, 300}, {0, 0, 0}, {0, 100, 300}, {0, -1, 0}, 99.1f, {0, 1, 0}},
        {"a sphere at 500 m", [](SceneObject& o) { o.addBehaviour<SphereCollider>(); },
            {300, 400, 0}, {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, 499.5f, {-0.6f, -0.8f, 0}},
        {"a scenery cylinder's cap",
            [](SceneObject& o) {
                // Doubled in height, the cylinder has its cap at y = 1, so the ray from y = 50
                // meets it after 49 m. The collider takes its shape from the renderer's mesh.
                o.setLocalScale({1, 2, 1});
                o.addBehaviour<MeshRenderer>().mesh = "cylinder";
                o.addBehaviour<MeshCollider>();
            },
            {0, 0, 200}, {0, 0, 0}, {0, 50, 200}, {0, -1, 0}, 49, {0, 1, 0}},
        {"a 10 cm plate turned 45 degrees at 500 m",
            [](SceneObject& o) {
                // Turned by 45 degrees, the half thickness of 0.05 is crossed at a slant: 0.05 /
                // 0.7071 = 0.0707 m before the centre, so the hit is at about 499.929.
                o.addBehaviour<BoxCollider>().size = {0.1f, 2, 2};
            },
            {0, 0, 500}, {0, 45, 0}, {0, 0, 0}, {0, 0, 1}, 500 - 0.05f / diagonal,
            {diagonal, 0, -diagonal}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& target = make(w, "target", c.at);
        target.setEulerAngles(c.euler);
        c.build(target);
        settle(w);

        RayHit hit;
        ASSERT_TRUE(w.scene().physics().raycast(c.origin, c.direction, 1000, hit));
        EXPECT_EQ(hit.object, &target);
        EXPECT_EQ(hit.collider, target.getBehaviour<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // The direction is normalised here because the distance is in metres, not in multiples of
        // the direction given.
        const glm::vec3 expected = c.origin + glm::normalize(c.direction) * c.distance;
        EXPECT_TRUE(near(hit.point, expected, 1e-3f)) << str(hit.point) << " != " << str(expected);
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-4f)) << str(hit.normal);
    }
}

TEST(Physics, NoRayPassesThroughAThinPlateAtSniperRange)
{
    TestWorld w;
    SceneObject& plate = make(w, "plate", {20, 5, 480});
    plate.setEulerAngles({13, 37, 5});
    plate.addBehaviour<BoxCollider>().size = {0.1f, 1, 1};
    settle(w);
    const glm::vec3 eye {0, 1.7f, 0};
    // Aims at a grid of points on the plate's middle plane, kept 5 cm inside its edges at 0.5, so
    // that a ray towards one of them has to cross the plate.
    for (float y = -0.45f; y <= 0.45f; y += 0.09f)
        for (float z = -0.45f; z <= 0.45f; z += 0.09f) {
            const glm::vec3 aim = plate.transformPoint({0, y, z});
            RayHit hit;
            ASSERT_TRUE(w.scene().physics().raycast(eye, aim - eye, 600, hit)) << y << ", " << z;
            ASSERT_EQ(hit.object, &plate);
            // On its surface: the face towards the eye, or a side near the edges.
            const glm::vec3 inside
                = glm::vec3(0.05f, 0.5f, 0.5f) - glm::abs(plate.inverseTransformPoint(hit.point));
            // Holds the distance from the hit to the nearest pair of faces on each axis. A hit on
            // the big face at x = 0.05, y = 0.2, z = 0 gives (0, 0.3, 0.5), whose smallest value
            // is 0; a point off the plate would give a negative one.
            EXPECT_NEAR(std::min({inside.x, inside.y, inside.z}), 0, 5e-4f) << str(inside);
        }
}

TEST(Physics, RaysReportTheClosestHitAndMissWhatIsDisabled)
{
    TestWorld w;
    SceneObject& nearBox = box(w, "near", {0, 0, 100}, glm::vec3(1));
    SceneObject& farBox = box(w, "far", {0, 0, 200}, glm::vec3(1));
    settle(w);
    PhysicsWorld& physics = w.scene().physics();
    auto firstHit = [&](const glm::vec3& origin) -> SceneObject* {
        RayHit hit;
        return physics.raycast(origin, {0, 0, 1}, 500, hit) ? hit.object : nullptr;
    };

    EXPECT_EQ(firstHit({0, 0, 0}), &nearBox);
    // A ray starting inside a shape does not meet that shape.
    EXPECT_EQ(firstHit({0, 0, 100}), &farBox);
    // No frame runs between this switch and the next cast, so the query itself has to take notice
    // of colliders and objects being turned on and off.
    nearBox.getBehaviour<Collider>()->setEnabled(false);
    EXPECT_EQ(firstHit({0, 0, 0}), &farBox);
    farBox.setActive(false);
    EXPECT_EQ(firstHit({0, 0, 0}), nullptr);
    nearBox.getBehaviour<Collider>()->setEnabled(true);
    EXPECT_EQ(firstHit({0, 0, 0}), &nearBox);
    // Past maxDistance is a miss.
    RayHit hit;
    // The near box begins at z = 99.5, half a metre past the end of this ray.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 99, hit));
}

// --- Rigid bodies -------------------------------------------------------------------------

TEST(Physics, DynamicBodiesFallAndComeToRestOnTheGround)
{
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> build;
        glm::vec3 euler;
        // Height of the object's centre once it lies still: half the box's height, or the ball's
        // radius. The tilted box only gets to 0.5 if it has tipped flat onto a face.
        float restingHeight;
    };
    const Case cases[] = {
        {"a 1 m box", [](SceneObject& o) { o.addBehaviour<BoxCollider>(); }, {0, 0, 0}, 0.5f},
        {"a tilted box, which tips onto a face",
            [](SceneObject& o) { o.addBehaviour<BoxCollider>(); }, {0, 0, 30}, 0.5f},
        {"a flat 2 x 0.4 x 2 box",
            [](SceneObject& o) {
                o.addBehaviour<BoxCollider>().size = {2, 0.4f, 2};
            },
            {0, 0, 0}, 0.2f},
        {"a ball", [](SceneObject& o) { o.addBehaviour<SphereCollider>().radius = 0.3f; },
            {0, 0, 0}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        ground(w);
        SceneObject& o = make(w, "body", {1, 4, -2});
        o.setEulerAngles(c.euler);
        c.build(o);
        auto& body = o.addBehaviour<PhysicsBody>();
        // At 9.8 m/s² half a second is a drop of about 1.2 m, from 4 to 2.8, so the body is still
        // in the air but already below 3.
        w.seconds(0.5f);
        EXPECT_LT(o.position().y, 3.0f) << "it falls";
        w.seconds(4);
        EXPECT_NEAR(o.position().y, c.restingHeight, 0.03f);
        EXPECT_LT(glm::length(body.velocity()), 0.05f);
    }
}

TEST(Physics, CollidersAndKinematicBodiesStayWithTheirObjects)
{
    for (const bool withBody : {false, true}) {
        SCOPED_TRACE(withBody ? "a kinematic body" : "a collider without a body");
        TestWorld w;
        SceneObject& o = box(w, "part", {0, 5, 0}, glm::vec3(0.5f));
        PhysicsBody* body = nullptr;
        if (withBody) {
            body = &o.addBehaviour<PhysicsBody>();
            body->isKinematic = true;
        }
        // 30 moves of 0.1 m take the object from x = 0 to 3, where the position and the ray below
        // expect it.
        for (int i = 0; i < 30; ++i) {
            o.translate({0.1f, 0, 0});
            w.frames(1);
        }
        EXPECT_TRUE(near(o.position(), {3, 5, 0}, 1e-5f)) << "nothing but the game moves it";
        // Brings the collider to where its object now stands, so that the ray does not meet it at
        // an earlier place. The 0.5 m box at y = 5 has its top at 5.25.
        w.scene().physics().syncTransforms();
        RayHit hit;
        ASSERT_TRUE(w.scene().physics().raycast({3, 10, 0}, {0, -1, 0}, 20, hit));
        EXPECT_EQ(hit.object, &o);
        EXPECT_NEAR(hit.point.y, 5.25f, 1e-4f);
        if (!body)
            continue;
        // The body takes over the speed it had while it was moved from outside. Had it started
        // from rest, it would drop straight down at x = 3 and miss the 3.5 asked for below.
        body->isKinematic = false;
        w.seconds(1);
        EXPECT_LT(o.position().y, 1.0f) << "released, it falls";
        EXPECT_GT(o.position().x, 3.5f) << "with the speed its animation gave it";
    }
}

// Kinematic bodies far from everything cost the world nothing; whatever comes at one from afar,
// however fast, and whichever of the two moves, still meets it.
TEST(Physics, DynamicBodiesMeetKinematicBodiesComingFromAfar)
{
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> run;
    };
    const Case cases[] = {
        {"a crate dropped 10 m onto a kinematic platform",
            [](TestWorld& w) {
                box(w, "platform", {0, 2, 0}, {4, 0.2f, 4}).addBehaviour<PhysicsBody>().isKinematic
                    = true;
                // The platform's top is at 2 + 0.1 = 2.1 and the crate is half a metre from centre
                // to face, so it comes to rest at 2.6.
                PhysicsBody& crate = dynamicBox(w, "crate", {0, 12, 0}, glm::vec3(1));
                w.seconds(4);
                EXPECT_NEAR(crate.object().position().y, 2.6f, 0.03f) << "resting on it";
            }},
        {"a ball at 60 m/s at a kinematic wall 30 m off",
            [](TestWorld& w) {
                box(w, "wall", {0, 5, 30}, {4, 4, 0.2f}).addBehaviour<PhysicsBody>().isKinematic
                    = true;
                SceneObject& ball = make(w, "ball", {0, 5, 0});
                ball.addBehaviour<SphereCollider>().radius = 0.1f;
                auto& body = ball.addBehaviour<PhysicsBody>();
                body.useGravity = false;
                // In a step of 1/60 s the ball covers 1 m, five times the wall's thickness of 0.2.
                // Testing only the places where steps end could miss the wall. Unhindered, the
                // ball would be at z = 60 after the second.
                body.setVelocity({0, 0, 60});
                w.seconds(1);
                EXPECT_LT(ball.position().z, 30.0f) << "it did not pass through";
            }},
        {"a kinematic paddle swept into a crate at rest, and its twin far from anything",
            [](TestWorld& w) {
                ground(w);
                PhysicsBody& crate = dynamicBox(w, "crate", {0, 0.5f, 0}, glm::vec3(1));
                std::vector<PhysicsBody*> paddles;
                // The second paddle runs 40 m to the side with nothing near it and serves as the
                // measure: its speed must come out the same as that of the paddle that meets the
                // crate.
                for (const float z : {0.0f, 40.0f}) {
                    SceneObject& paddle = box(w, "paddle", {-4, 0.6f, z}, {0.2f, 1, 2});
                    paddles.push_back(&paddle.addBehaviour<PhysicsBody>());
                    paddles.back()->isKinematic = true;
                }
                // Gives the crate time to come to rest, so that the paddle has to set a resting
                // body in motion.
                w.seconds(2);
                ASSERT_NEAR(crate.object().position().x, 0.0f, 1e-3f) << "asleep where it was";
                // 120 moves of 2/60 m are 4 m, which takes the paddle's front from x = -3.9 to
                // 0.1. The crate's near side starts at -0.5, so it has to be pushed about 0.6 m.
                for (int i = 0; i < 120; ++i) {
                    for (PhysicsBody* paddle : paddles)
                        paddle->object().translate({2.0f / 60.0f, 0, 0});
                    w.frames(1);
                }
                EXPECT_GT(crate.object().position().x, 0.5f) << "pushed along";
                EXPECT_GT(paddles[1]->velocity().x, 1.0f) << "the speed it is moved at";
                EXPECT_TRUE(near(paddles[0]->velocity(), paddles[1]->velocity(), 1e-4f))
                    << "near something or not: " << str(paddles[0]->velocity()) << " "
                    << str(paddles[1]->velocity());
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        c.run(w);
    }
}

TEST(Physics, AnExplosionThrowsBodiesWithinItsRadiusOnly)
{
    struct Case {
        const char* name;
        glm::vec3 body;
        // How far the point of the blast is lowered. This changes the direction only: lowered by 3
        // m, a body 4 m to the side is pushed along (4, 3) / 5 = (0.8, 0.6), while the strength
        // still goes by the true distance, 1 - 4 / 10 = 0.6, and not by the 5 m from the lowered
        // point.
        float upwards;
        glm::vec3 velocity;
    };
    // Force 60 N s, radius 10 m, a 2 kg body: 30 m/s at the centre, falling off to 0 at 10 m.
    const Case cases[] = {
        {"4 m to the side, level", {4, 0, 0}, 0, {30 * 0.6f, 0, 0}},
        {"4 m to the side, point lowered 3 m", {4, 0, 0}, 3,
            glm::vec3(0.8f, 0.6f, 0) * 30.0f * 0.6f},
        {"8 m above", {0, 8, 0}, 0, {0, 30 * 0.2f, 0}},
        {"at the radius", {0, 0, -10}, 1, {0, 0, 0}},
        {"beyond it", {12, 0, 0}, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        PhysicsBody& body = dynamicBox(w, "crate", c.body, glm::vec3(0.5f));
        body.mass = 2;
        body.useGravity = false;
        // Puts the body into the world with its mass and without gravity before the blast, so that
        // the velocity read afterwards comes from the blast alone.
        settle(w);
        body.addExplosionForce(60, {0, 0, 0}, 10, c.upwards);
        w.frames(2);
        EXPECT_TRUE(near(body.velocity(), c.velocity, 1e-3f)) << str(body.velocity());
    }
}

TEST(Physics, EveryPushLandsOnceWhenItsBodyIsInTheWorld)
{
    struct Case {
        const char* name;
        int pushes;
        // When set, the body has no collider until after the push, and the push has to be kept for
        // it.
        bool colliderLater;
    };
    // 4 N s on a 2 kg body: 2 m/s a push, with nothing else to speed or slow it.
    const Case cases[] = {
        {"one push", 1, false},
        {"two pushes in one frame", 2, false},
        {"a push before its collider came", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& crate = make(w, "crate", {0, 0, 0});
        PhysicsBody& body = crate.addBehaviour<PhysicsBody>();
        body.mass = 2;
        body.useGravity = false;
        if (!c.colliderLater)
            crate.addBehaviour<BoxCollider>();
        settle(w);
        for (int i = 0; i < c.pushes; ++i)
            body.addImpulse({4, 0, 0});
        if (c.colliderLater) {
            // Lets frames pass while the push is waiting: it must neither be lost nor used up
            // before the collider comes.
            settle(w);
            crate.addBehaviour<BoxCollider>();
        }
        const glm::vec3 expected(2.0f * static_cast<float>(c.pushes), 0, 0);
        w.frames(3);
        EXPECT_TRUE(near(body.velocity(), expected, 1e-4f)) << str(body.velocity());
        // The same value after six more frames shows that the push was not applied again in later
        // steps. With gravity off, nothing else should change the speed.
        w.frames(6);
        EXPECT_TRUE(near(body.velocity(), expected, 1e-4f)) << str(body.velocity());
    }
}

TEST(Physics, AnExplosionUnderABodyOnTheGroundLiftsIt)
{
    TestWorld w;
    ground(w);
    PhysicsBody& body = dynamicBox(w, "crate", {2, 0.5f, 0}, glm::vec3(1));
    w.seconds(1);
    // Lowering the point by 1 m puts it at y = -1, so the crate at (2, 0.5) is pushed along (2,
    // 1.5) / 2.5 = (0.8, 0.6): up as well as away. From the true point the push would be mostly
    // sideways.
    body.addExplosionForce(20, {0, 0, 0}, 6, 1);
    w.frames(2);
    EXPECT_GT(body.velocity().y, 1.0f);
    EXPECT_GT(body.velocity().x, 0.0f);
}

TEST(Physics, FrozenRotationKeepsABodyTurnedAsItWas)
{
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        TestWorld w;
        ground(w);
        PhysicsBody& body = dynamicBox(w, "crate", {0, 2, 0}, glm::vec3(1));
        // Tilted so that it lands on an edge, which tips a free body over; the torque below adds a
        // turn about the upright axis.
        body.object().setEulerAngles({0, 0, 30});
        body.freezeRotation = frozen;
        const glm::quat start = body.object().rotation();
        // The body has had a frame in the world before the torque is given.
        w.frames(1);
        body.addTorque({0, 50, 0});
        w.seconds(3);
        const float turned = degreesBetween(start, body.object().rotation());
        if (frozen) {
            EXPECT_LT(turned, 0.01f);
        } else {
            // The free crate is the counter-check: it shows that the landing and the torque are
            // enough to turn a body that is not frozen.
            EXPECT_GT(turned, 10.0f);
        }
    }
}

TEST(Physics, ABodyThatLandsHearsAboutTheGroundOnce)
{
    TestWorld w;
    w.registry.add<ContactLog>();
    SceneObject& g = ground(w);
    auto& groundLog = g.addBehaviour<ContactLog>();
    PhysicsBody& parachutist = dynamicBox(w, "parachutist", {0, 3, 0}, {0.5f, 1.8f, 0.5f});
    auto& log = parachutist.object().addBehaviour<ContactLog>();
    // The body's lower end starts at 3 - 0.9 = 2.1 m and falls about 1.2 m in this time, so it has
    // not touched yet.
    w.seconds(0.5f);
    EXPECT_TRUE(log.contacts.empty()) << "still in the air";
    w.seconds(3);

    ASSERT_EQ(log.contacts.size(), 1u) << "a lasting touch is told once";
    const Contact& landing = log.contacts.front();
    EXPECT_EQ(landing.other->tag(), "ground");
    // The normal points from the other object towards the one being told: up for the body that
    // landed, down for the ground under it.
    EXPECT_TRUE(near(landing.normal, {0, 1, 0}, 1e-3f)) << str(landing.normal);
    EXPECT_NEAR(landing.point.y, 0, 0.02f);
    // The ground hears of it too, from its side.
    ASSERT_EQ(groundLog.contacts.size(), 1u);
    EXPECT_EQ(groundLog.contacts.front().other, &parachutist.object());
    EXPECT_TRUE(near(groundLog.contacts.front().normal, {0, -1, 0}, 1e-3f));

    // Parted and landed again: a new touch.
    parachutist.object().setPosition({0, 2, 0});
    // Lifted to y = 2, the body is clear of the ground by 1.1 m, so the first touch ends and the
    // fall brings a second one, which makes two in the log.
    w.seconds(2);
    EXPECT_EQ(log.with("ground"), 2u);
}

TEST(Physics, ABodySwitchedOffHoldsStillAndFallsWhenSwitchedOnAgain)
{
    TestWorld w;
    ground(w);
    PhysicsBody& body = dynamicBox(w, "crate", {0, 10, 0}, glm::vec3(1));
    w.seconds(0.5f);
    // With its body off, the object stays where it is in mid-air but keeps its collider, which the
    // ray below has to find.
    body.setEnabled(false);
    const float height = body.object().position().y;
    EXPECT_LT(height, 9.5f);
    w.seconds(1);
    // Compared exactly, since even a tiny drift would mean that something still moves the object.
    EXPECT_EQ(body.object().position().y, height) << "its collider is scenery now";
    RayHit hit;
    EXPECT_TRUE(w.scene().physics().raycast({0, 20, 0}, {0, -1, 0}, 30, hit));
    EXPECT_EQ(hit.object, &body.object());

    body.setEnabled(true);
    w.seconds(3);
    EXPECT_NEAR(body.object().position().y, 0.5f, 0.03f);
}

TEST(Physics, CopiesFallOnTheirOwnAndContactHooksMayDestroyWhatTheyTouch)
{
    TestWorld w;
    w.registry.add<DestroyOnContact>();
    ground(w);
    SceneObject& original = box(w, "drop", {0, 0, 0}, glm::vec3(0.5f));
    original.addBehaviour<PhysicsBody>();
    original.addBehaviour<DestroyOnContact>();
    // No frame has run yet, so the original goes under the template holder before it could touch
    // anything and destroy itself.
    original.setParent(&w.scene().templateHolder());
    SceneObject& first = w.scene().instantiate(original, {0, 2, 0}, {1, 0, 0, 0});
    SceneObject& second = w.scene().instantiate(original, {3, 20, 0}, {1, 0, 0, 0});
    // Kept because the first copy destroys itself on landing: after that its reference must not be
    // used, while the token can still be asked.
    const auto alive = first.lifeToken();
    // The first copy falls some 0.4 m in this time and its underside starts at 1.75, so it is
    // still alive. It lands within the next second.
    w.seconds(0.3f);
    EXPECT_LT(second.position().y, 20) << "a copy is a body of its own";
    EXPECT_TRUE(*alive);
    w.seconds(1);
    EXPECT_FALSE(*alive) << "gone on landing";
    RayHit hit;
    EXPECT_TRUE(w.scene().physics().raycast({3, 30, 0}, {0, -1, 0}, 40, hit));
    EXPECT_EQ(hit.object, &second) << "still falling";
    // That makes 2.8 s in all. The second copy needs about 2 s for its 19.75 m, so by now it has
    // landed and destroyed itself, and the ray goes on to the ground.
    w.seconds(1.5f);
    EXPECT_TRUE(w.scene().physics().raycast({3, 30, 0}, {0, -1, 0}, 40, hit));
    EXPECT_TRUE(hit.object->compareTag("ground"));
}

// --- Character movers ---------------------------------------------------------------------

CharacterMover& mover(TestWorld& w, const std::string& name, const glm::vec3& at)
{
    // A mover's position is at its feet, not at the middle of its capsule: standing on the ground
    // it reads about 0.01, the small gap it keeps.
    return make(w, name, at).addBehaviour<CharacterMover>();
}

// Walks by move() in 5 cm steps.
void walk(TestWorld& w, CharacterMover& m, const glm::vec3& direction, int steps)
{
    for (int i = 0; i < steps; ++i) {
        m.move(glm::normalize(direction) * 0.05f);
        // A frame after each move lets the world catch up with the mover before the next one.
        w.frames(1);
    }
}

TEST(Physics, AMoverStopsAtWallsAndOtherMoversAndSlidesAlongThem)
{
    struct Case {
        const char* name;
        bool wallIsMover;
        glm::vec3 direction;
        // The least distance along z the walker must have made; 0 means that it must stay on its
        // line.
        float sideways;
    };
    const Case cases[] = {
        {"straight into a wall", false, {1, 0, 0}, 0},
        {"slanting into a wall", false, {1, 0, 1}, 1.5f},
        {"straight into a standing mover", true, {1, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.registry.add<ContactLog>();
        ground(w);
        // The obstacle's near side is at x = 2.5.
        SceneObject& wall = c.wallIsMover ? mover(w, "other", {2.9f, 0, 0}).object()
                                          : box(w, "wall", {3, 1.5f, 0}, {1, 3, 20});
        CharacterMover& m = mover(w, "walker", {0, 0.01f, 0});
        auto& log = m.object().addBehaviour<ContactLog>();
        settle(w);
        // 80 steps are 4 m, more than the 2.1 m to the obstacle. On the slanting path each step
        // has 0.035 m along z, about 2.8 m in all if sliding cost nothing, so 1.5 leaves room.
        walk(w, m, c.direction, 80);

        const glm::vec3 p = m.object().position();
        // The capsule's side stops at x = 2.5, so its axis is one radius short of it: 2.5 - 0.4 =
        // 2.1.
        EXPECT_NEAR(p.x, 2.5f - m.radius, 0.05f) << str(p);
        EXPECT_NEAR(p.y, 0.01f, 0.02f);
        if (c.sideways > 0) {
            EXPECT_GT(p.z, c.sideways) << "it slides along";
        } else {
            EXPECT_NEAR(p.z, 0, 0.01f);
        }
        EXPECT_TRUE(m.isGrounded());
        // The walker may be told of other touches too, such as the ground, so the obstacle's is
        // looked up by its object.
        const auto hitWall = std::find_if(log.contacts.begin(), log.contacts.end(),
            [&](const Contact& contact) { return contact.other == &wall; });
        ASSERT_NE(hitWall, log.contacts.end());
        // The direction reported is the one asked for, not the one left after sliding along the
        // wall.
        EXPECT_TRUE(near(hitWall->moveDirection, glm::normalize(c.direction), 1e-5f));
        EXPECT_LT(hitWall->normal.x, -0.9f);
    }
}

TEST(Physics, AMoverClimbsStepsAndGentleSlopesOnly)
{
    struct Case {
        const char* name;
        float height;
        float slope;
        bool climbs;
    };
    const Case cases[] = {
        {"a 20 cm step", 0.2f, 0, true},
        {"a 50 cm step", 0.5f, 0, false},
        {"a 30 degree ramp", 0, 30, true},
        {"a 60 degree ramp", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        ground(w);
        if (c.slope > 0) {
            // A long slab turned about z, its lower end sunk at x = 1.
            const float length = 6;
            const float a = glm::radians(c.slope);
            // The centre lies half a length up the slope from x = 1 and a quarter metre lower,
            // which sinks the lower end. At 30 degrees that is x = 1 + 0.866 * 3 = 3.6 and y = 0.5
            // * 3 - 0.25 = 1.25.
            SceneObject& ramp = box(w, "ramp",
                {1 + std::cos(a) * length / 2, std::sin(a) * length / 2 - 0.25f, 0},
                {length, 0.5f, 4});
            ramp.setEulerAngles({0, 0, c.slope});
        } else {
            // Four metres long and centred at x = 3, the step has its front at x = 1 and its top
            // at the case's height.
            box(w, "step", {3, c.height / 2, 0}, {4, c.height, 4});
        }
        CharacterMover& m = mover(w, "walker", {0, 0.01f, 0});
        settle(w);
        // simpleMove takes a speed, not a distance: 90 frames of 1/60 s at 2 m/s are 3 m, well
        // beyond the 2 m asked of a climber. A walker held by the 50 cm step stays near x = 0.6.
        for (int i = 0; i < 90; ++i) {
            m.simpleMove({2, 0, 0});
            w.frames(1);
        }
        const glm::vec3 p = m.object().position();
        if (c.climbs) {
            EXPECT_GT(p.x, 2) << str(p);
        } else {
            EXPECT_LT(p.x, 1.2f) << str(p);
        }
        if (c.height > 0 && c.climbs) {
            // On top the feet keep the same 0.01 gap as on the ground: 0.21 for the 20 cm step.
            EXPECT_NEAR(p.y, c.height + 0.01f, 0.03f);
        }
    }
}

TEST(Physics, SimpleMoveFallsToTheGroundAndStandsOnIt)
{
    TestWorld w;
    ground(w);
    CharacterMover& m = mover(w, "walker", {0, 3, 0});
    settle(w);
    m.simpleMove({0, 0, 0});
    // The answer belongs to the last move, which found nothing under the feet at 3 m.
    EXPECT_FALSE(m.isGrounded());
    // One second of moves: the 3 m fall takes about 0.8 s of it, and the sideways speed of 1 m/s
    // has to hold during the fall as well to reach x = 1.
    for (int i = 0; i < 60; ++i) {
        m.simpleMove({1, 0, 0});
        w.frames(1);
    }
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(m.object().position().y, 0.01f, 0.02f);
    EXPECT_NEAR(m.object().position().x, 1, 0.05f);
    // Standing still it stays grounded, frame after frame.
    for (int i = 0; i < 10; ++i) {
        // The return value says whether the mover is grounded, and it must not flicker while the
        // mover stands still.
        EXPECT_TRUE(m.simpleMove({0, 0, 0}));
        w.frames(1);
    }
}

TEST(Physics, AMoverSwitchedOffIsMissedByRaysAndOtherMovers)
{
    TestWorld w;
    ground(w);
    CharacterMover& target = mover(w, "target", {0, 0.01f, 50});
    CharacterMover& walker = mover(w, "walker", {0, 0.01f, 45});
    settle(w);
    PhysicsWorld& physics = w.scene().physics();
    RayHit hit;
    ASSERT_TRUE(physics.raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, &walker) << "the nearer capsule first";
    // The ray starts at z = 0 and meets the capsule one radius before its axis.
    EXPECT_NEAR(hit.distance, 45 - 0.4f, 1e-3f);
    walker.setColliderEnabled(false);
    ASSERT_TRUE(physics.raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object, &target.object());
    EXPECT_NEAR(hit.distance, 50 - 0.4f, 1e-3f);

    target.setColliderEnabled(false);
    EXPECT_FALSE(physics.raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    // 200 steps of 0.05 m are 10 m, from z = 45 to 55. A target that still blocked would hold the
    // walker at about 49.2, two radii before it.
    walk(w, walker, {0, 0, 1}, 200);
    EXPECT_GT(walker.object().position().z, 53) << "it walked through the switched-off target";

    // The walker is still switched off, so the ray has only the target to meet.
    target.setColliderEnabled(true);
    EXPECT_TRUE(physics.raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, &target);
}

// --- Ragdolls -----------------------------------------------------------------------------

struct Part {
    const char* name;
    // Index into the figure's own list, or -1 for the part everything hangs from. A parent has to
    // be listed before its children, because it is looked up while they are built.
    int parent;
    // Joint position in the space of the whole standing figure, not relative to the parent part.
    glm::vec3 at;
    float radius;
    float height;
    // Height of the capsule's middle above the joint; negative for limbs, which hang down from
    // theirs.
    float centre;
    // Kind of joint to the parent. It is empty for the torso, which gets none.
    const char* kind;
    // A hinge's bend in degrees: elbows forwards (negative about +X), knees backwards.
    float low, high;
};

// A standing figure of 10 capsules; each part's origin is its joint with its parent.
const Part kFigure[] = {
    {"torso", -1, {0, 1.0f, 0}, 0.17f, 0.8f, 0.35f, "", 0, 0},
    {"head", 0, {0, 1.78f, 0}, 0.11f, 0.28f, 0.15f, "cone", 0, 0},
    {"upperArmL", 0, {-0.25f, 1.62f, 0}, 0.06f, 0.32f, -0.17f, "cone", 0, 0},
    {"upperArmR", 0, {0.25f, 1.62f, 0}, 0.06f, 0.32f, -0.17f, "cone", 0, 0},
    {"forearmL", 2, {-0.25f, 1.28f, 0}, 0.05f, 0.3f, -0.15f, "hinge", -130, 0},
    {"forearmR", 3, {0.25f, 1.28f, 0}, 0.05f, 0.3f, -0.15f, "hinge", -130, 0},
    {"thighL", 0, {-0.1f, 0.9f, 0}, 0.07f, 0.42f, -0.21f, "cone", 0, 0},
    {"thighR", 0, {0.1f, 0.9f, 0}, 0.07f, 0.42f, -0.21f, "cone", 0, 0},
    {"shinL", 6, {-0.1f, 0.46f, 0}, 0.06f, 0.4f, -0.2f, "hinge", 0, 130},
    {"shinR", 7, {0.1f, 0.46f, 0}, 0.06f, 0.4f, -0.2f, "hinge", 0, 130},
};

TEST(Physics, ARagdollFallsAndRestsOnTheGroundWithItsJointsHolding)
{
    TestWorld w;
    ground(w);
    // Raised by 0.3 m so that the shins, which reach down to 0.06 in the figure's space, start
    // clear of the ground.
    SceneObject& figure = make(w, "figure", {0, 0.3f, 0});
    std::vector<SceneObject*> parts;
    std::vector<RagdollJoint*> joints;
    std::vector<glm::vec3> anchorInParent;
    for (const Part& p : kFigure) {
        SceneObject& o = make(
            w, p.name, figure.transformPoint(p.at), p.parent < 0 ? &figure : parts[p.parent]);
        auto& capsule = o.addBehaviour<CapsuleCollider>();
        capsule.radius = p.radius;
        capsule.height = p.height;
        capsule.center = {0, p.centre, 0};
        auto& body = o.addBehaviour<PhysicsBody>();
        body.mass = 10 * p.radius;
        // Animated at first, as a figure's parts are until it falls.
        body.isKinematic = true;
        if (p.parent >= 0) {
            auto& joint = o.addBehaviour<RagdollJoint>();
            joint.connectedBody = parts[p.parent]->getBehaviour<PhysicsBody>();
            joint.kind = p.kind;
            joint.low = p.low;
            joint.high = p.high;
            joints.push_back(&joint);
            // Notes where the joint lies in the parent's space while the figure still stands. The
            // check at the end uses it to find where the parent says the joint should be.
            anchorInParent.push_back(parts[p.parent]->inverseTransformPoint(o.position()));
        }
        parts.push_back(&o);
    }
    w.seconds(0.2f);
    // The parts are released together, with no frame in between, so that none falls while its
    // neighbour is still held in place.
    for (SceneObject* part : parts)
        part->getBehaviour<PhysicsBody>()->isKinematic = false;
    settle(w);
    // A shove, so that it falls over rather than folding up on the spot.
    parts[0]->getBehaviour<PhysicsBody>()->setVelocity({1.5f, 0, 0.5f});
    w.seconds(6);

    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(kFigure[i].name);
        EXPECT_LT(glm::length(parts[i]->getBehaviour<PhysicsBody>()->velocity()), 0.1f)
            << "at rest";
        EXPECT_GT(parts[i]->position().y, 0) << "above the ground";
        EXPECT_LT(parts[i]->position().y, 0.6f) << "lying on it";
        if (i == 0)
            continue;
        // The torso has no joint, so the joints are numbered one behind the parts.
        const RagdollJoint& joint = *joints[i - 1];
        EXPECT_TRUE(joint.connected());
        const glm::vec3 anchor = parts[kFigure[i].parent]->transformPoint(anchorInParent[i - 1]);
        // The part's origin is its own end of the joint, so the distance to the parent's end shows
        // how far the two have been pulled apart.
        EXPECT_LT(glm::distance(anchor, parts[i]->position()), 0.03f) << "joint gap";
    }
}

TEST(Physics, JointsHoldTheirPartsWithinTheirLimits)
{
    struct Case {
        const char* name;
        const char* kind;
        float low, high, swing;
        // Where the end of a part sticking out forwards from a fixed parent comes to hang.
        float forwardY;
        float tolerance;
    };
    // The part starts level, and its forward y is minus the sine of how far it has dropped: 30
    // degrees give -0.5, hanging straight down gives -1. With limits of 0 to 100 the part comes to
    // hang at 90 before it meets the stop; with -90 to 0 it cannot drop at all.
    const Case cases[] = {
        {"a hinge stopped level", "hinge", -90, 0, 0, 0, 0.08f},
        {"a hinge left to hang down", "hinge", 0, 100, 0, -1, 0.05f},
        {"a hinge stopped half way", "hinge", 0, 30, 0, -0.5f, 0.08f},
        {"a cone of 30 degrees", "cone", 0, 0, 30, -0.5f, 0.08f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        PhysicsBody& parent = dynamicBox(w, "parent", {0, 5, 0}, glm::vec3(0.4f));
        // Held in place as a kinematic body, so that only the part moves and the joint's place
        // stays known.
        parent.isKinematic = true;
        SceneObject& part = make(w, "part", {0, 5, 0.3f});
        auto& shape = part.addBehaviour<BoxCollider>();
        shape.size = {0.1f, 0.1f, 1};
        // Moves the 1 m box forwards so that its near end is at the object's origin, where the
        // joint is. Its weight then pulls the part down about that end.
        shape.center = {0, 0, 0.5f};
        // Damped, so that it settles rather than swinging on.
        auto& body = part.addBehaviour<PhysicsBody>();
        body.drag = 1;
        body.angularDrag = 3;
        auto& joint = part.addBehaviour<RagdollJoint>();
        joint.connectedBody = &parent;
        joint.kind = c.kind;
        joint.low = c.low;
        joint.high = c.high;
        joint.swing = c.swing;
        // The axis runs along the part's length, so a cone's swing limits how far the part leans
        // from where it started.
        joint.twistAxis = {0, 0, 1};
        w.seconds(4);
        EXPECT_TRUE(joint.connected());
        EXPECT_NEAR(part.forward().y, c.forwardY, c.tolerance);
        // Turning about the joint leaves the part's origin in place, so a shift of it is a gap in
        // the joint.
        EXPECT_LT(glm::distance(part.position(), glm::vec3(0, 5, 0.3f)), 0.01f) << "joint gap";
    }
}

} // namespace
