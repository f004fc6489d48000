#include "TestWorld.h"
#include <gtest/gtest.h>

#include "characters/ParachuteEnemyScript.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RagdollJoint.h"
#include "engine/physics/SphereCollider.h"

#include <functional>
#include <string>

namespace {

// Hears a parachutist get away.
class EscapeListener : public Behaviour {
public:
    static constexpr const char* kClassName = "ParachuteEnemyScriptTestListener";
    static void reflect(ClassBuilder<EscapeListener>& c)
    {
        c.op("escaped", &EscapeListener::escaped);
    }

    int escapes = 0;

    void escaped() { ++escapes; }
};

// Metres a second of slowing per metre a second of speed under the canopy: he comes down at
// about 4.9 m/s.
constexpr float kCanopyDrag = 2.0f;

// A parachutist as the template builds him, `height` metres over a roof at y 0: the root with
// its body braked by the canopy and the box under his feet that meets the ground, a jointed
// bone body above it (his hips), the canopy over him. Beside him the mission controller, and a
// listener for escapes.
struct Drop {
    explicit Drop(float height, bool roofTaggedGround = true)
    {
        world.registry.add<EscapeListener>();
        Scene& scene = world.scene();
        SceneObject& holder = scene.createObject("GameController");
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        controller->criminalsToKill = 3;
        details = &scene.createObject("Details", &holder).addBehaviour<UiText>();
        controller->MissionDetailsText = details;
        listener = &scene.createObject("Listener").addBehaviour<EscapeListener>();
        world.center().AddObserver(*listener, "escaped");

        SceneObject& roof = scene.createObject("Roof");
        if (roofTaggedGround)
            roof.setTag("ground");
        roof.setPosition({0.0f, -0.5f, 0.0f});
        roof.addBehaviour<BoxCollider>().size = {40.0f, 1.0f, 40.0f};

        SceneObject& man = scene.createObject("Parachutist");
        man.setPosition({0.0f, height, 0.0f});
        BoxCollider& boots = man.addBehaviour<BoxCollider>();
        boots.size = {0.36f, 0.08f, 0.34f};
        boots.center = {0.0f, 0.04f, 0.0f};
        root = &man.addBehaviour<PhysicsBody>();
        root->mass = 2.0f;
        root->drag = kCanopyDrag;
        root->freezeRotation = true;
        damage = &man.addBehaviour<DamageManager>();

        SceneObject& hipsObject = scene.createObject("Hips", &man);
        hipsObject.setLocalPosition({0.0f, 0.96f, 0.0f});
        hipsObject.addBehaviour<SphereCollider>().radius = 0.15f;
        hips = &hipsObject.addBehaviour<PhysicsBody>();
        hips->drag = 0.05f;
        hipsObject.addBehaviour<RagdollJoint>().connectedBody = Ref<PhysicsBody>(root);

        canopy = &scene.createObject("Canopy", &man);
        canopy->setLocalPosition({0.0f, 4.0f, 0.0f});
        parachutist = &man.addBehaviour<ParachuteEnemyScript>();
        parachutist->Parachute = Ref<SceneObject>(canopy);
    }

    SceneObject& man() { return parachutist->object(); }
    bool canopyThere() { return world.scene().findPath("/Parachutist/Canopy") != nullptr; }
    void kill() { damage->ApplyDamage(damage->hp, {0.0f, 0.0f, 0.0f}, 300.0f, 0); }

    // Frames until `done` holds, for at most `limit` seconds; whether it came.
    bool runUntil(const std::function<bool()>& done, float limit = 30.0f)
    {
        for (int i = 0; i < static_cast<int>(limit * 60.0f); ++i) {
            if (done())
                return true;
            world.frames(1);
        }
        return done();
    }
    bool landed() { return man().position().y < 0.05f; }

    TestWorld world;
    GameController* controller = nullptr;
    UiText* details = nullptr;
    EscapeListener* listener = nullptr;
    PhysicsBody* root = nullptr;
    PhysicsBody* hips = nullptr;
    DamageManager* damage = nullptr;
    SceneObject* canopy = nullptr;
    ParachuteEnemyScript* parachutist = nullptr;
};

// Coming down, his bones hang stiff from the root and are braked as it is, so the whole man
// falls as one under the canopy; on the roof he has got away, and says so again at every new
// touch (a bounce), not while he stands there.
TEST(ParachuteEnemyScript, OneThatLandsAliveHasEscaped)
{
    Drop s(12.0f);
    s.world.frames(1);
    EXPECT_TRUE(s.hips->freezeRotation);
    EXPECT_FLOAT_EQ(s.hips->drag, kCanopyDrag);
    s.world.seconds(2.0f);
    EXPECT_NEAR(s.root->velocity().y, -9.81f / kCanopyDrag, 0.3f) << "at the canopy's pace";
    EXPECT_EQ(s.listener->escapes, 0) << "not while in the air";
    ASSERT_TRUE(s.runUntil([&] { return s.listener->escapes > 0; }));
    EXPECT_TRUE(s.landed());
    s.world.seconds(1.0f);
    const int settled = s.listener->escapes;
    s.world.seconds(1.5f);
    EXPECT_EQ(s.listener->escapes, settled) << "a lasting touch of the roof is one landing";
    EXPECT_TRUE(s.controller->resultShown());
    EXPECT_EQ(s.details->text, "TARGET ESCAPED");
}

// Landing is an escape only on what is tagged "ground": every surface of a set that he can land
// on carries the tag for that reason.
TEST(ParachuteEnemyScript, ARoofNotTaggedGroundIsNoLanding)
{
    Drop s(3.0f, false);
    ASSERT_TRUE(s.runUntil([&] { return s.landed() && s.root->velocity().y > -0.01f; }));
    s.world.seconds(1.0f);
    EXPECT_EQ(s.listener->escapes, 0);
}

// Shot in the air, his body goes limp and is kicked upward; the canopy goes 1.5 s later, and his
// body reaching the roof is no escape.
TEST(ParachuteEnemyScript, OneKilledInTheAirIsKickedUpLosesItsCanopyAndNeverEscapes)
{
    Drop s(25.0f);
    s.world.seconds(2.0f);
    const float falling = s.root->velocity().y;
    ASSERT_LT(falling, -4.0f);
    s.kill();
    EXPECT_TRUE(s.parachutist->isDead);
    EXPECT_EQ(s.controller->criminalsKilled, 1);
    EXPECT_FLOAT_EQ(s.root->drag, 0.0f) << "no more canopy to brake him";
    EXPECT_FALSE(s.hips->freezeRotation) << "limp";
    EXPECT_FLOAT_EQ(s.hips->drag, 0.0f);
    s.world.frames(2);
    EXPECT_GT(s.root->velocity().y, 0.0f) << "the kick throws him up";
    s.world.seconds(1.4f);
    EXPECT_TRUE(s.canopyThere());
    s.world.seconds(0.2f);
    EXPECT_FALSE(s.canopyThere());
    ASSERT_TRUE(s.runUntil([&] { return s.landed(); }));
    s.world.seconds(3.0f);
    EXPECT_EQ(s.listener->escapes, 0);
    EXPECT_FALSE(s.controller->resultShown()) << "two more to come";
}

TEST(ParachuteEnemyScript, WithoutACanopyHeStillGoesLimpAndIsKicked)
{
    Drop s(25.0f);
    s.parachutist->Parachute = Ref<SceneObject>();
    s.world.seconds(1.0f);
    s.kill();
    s.world.frames(2);
    EXPECT_FALSE(s.hips->freezeRotation);
    EXPECT_GT(s.root->velocity().y, 0.0f);
    s.world.seconds(2.0f);
    EXPECT_TRUE(s.canopyThere()) << "not his to remove";
}

// A scene of a parachutist "P" carrying `components` under a canopy "Canopy".
std::string parachutistWith(const std::string& components, const std::string& parachute)
{
    return R"({"objects": [{"name": "P", "components": [)" + components
        + R"(, {"type": "ParachuteEnemyScript", "Parachute": ")" + parachute
        + R"("}], "children": [{"name": "Canopy"}]}]})";
}

TEST(ParachuteEnemyScript, AParachutistThatCannotLandOrDieIsRefused)
{
    const std::string body = R"({"type": "PhysicsBody"})";
    const std::string boots = R"({"type": "BoxCollider"})";
    const std::string hp = R"({"type": "DamageManager"})";
    struct Case {
        const char* what;
        std::string components;
        const char* parachute;
        // Empty: the scene loads.
        const char* message;
    };
    const Case cases[] = {
        {"a whole parachutist", body + "," + boots + "," + hp, "./Canopy", ""},
        {"one without his falling body", boots + "," + hp, "./Canopy",
            "/P [ParachuteEnemyScript]: body: needs a PhysicsBody on its object"},
        {"one without the collider that meets the ground", body + "," + hp, "./Canopy",
            "/P [ParachuteEnemyScript]: ground contact: needs a Collider on its object"},
        {"one no shot can kill", body + "," + boots, "./Canopy",
            "/P [ParachuteEnemyScript]: damage: needs a DamageManager on its object"},
        {"one whose canopy is himself", body + "," + boots + "," + hp, ".",
            "/P [ParachuteEnemyScript]: Parachute: must not be the parachutist himself"},
    };
    for (const Case& c : cases) {
        TestWorld w;
        std::string error;
        const bool loaded = w.engine->loadSceneText(
            parachutistWith(c.components, c.parachute), "test.json", -1, &error);
        if (*c.message == '\0') {
            EXPECT_TRUE(loaded) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
