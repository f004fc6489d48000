/*
 * Builds and drives the headless world the tests play in. The constructor points the probes'
 * static sink at this world's journal, fills the registry, then builds the engine on it and opens
 * an empty scene. Tests then load scene text, step frames and read the journal or log.
 */
#include "TestWorld.h"

#include "app/GameRegistry.h"

#include <algorithm>
#include <gtest/gtest.h>

void Probe::reflect(ClassBuilder<Probe>& c)
{
    c.field("label", &Probe::label)
        .field("flag", &Probe::flag)
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("size", &Probe::size)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("picture", &Probe::picture)
        .field("sound", &Probe::sound)
        .field("target", &Probe::target)
        .field("targets", &Probe::targets)
        .field("text", &Probe::text)
        .field("other", &Probe::other)
        .field("pictures", &Probe::pictures)
        .field("numbers", &Probe::numbers)
        .field("call", &Probe::call);
    c.op("ping", &Probe::ping)
        .op("say", &Probe::say)
        .op("say2", &Probe::say2)
        .op("OnBulletFire", &Probe::OnBulletFire)
        .op("later", &Probe::later);
}

TestWorld::TestWorld(const std::string& scenesDir)
{
    log.setEcho(false);
    Probe::sink = &journal;
    registerAllBehaviours(registry);
    registry.add<Probe>();
    engine = std::make_unique<Engine>(registry, store, log, Engine::Settings {scenesDir, 7});
    engine->createScene("test");
}

TestWorld::~TestWorld()
{
    engine.reset();
    // Each probe copied this pointer when it was made, so clearing it affects only later probes,
    // which then write nothing.
    Probe::sink = nullptr;
}

void TestWorld::frames(int count)
{
    // The step is fixed, so seconds(0.6f) comes to 36 frames; a count of zero or less runs none.
    for (int i = 0; i < count; ++i)
        engine->runFrame(1.0f / 60.0f);
}

Probe& TestWorld::probe(SceneObject& on, const std::string& label)
{
    Probe& p = on.addBehaviour<Probe>();
    // Set after the behaviour is added: a hook run during the adding is journalled under the
    // object's name.
    p.label = label;
    return p;
}

void TestWorld::loadText(const std::string& text)
{
    std::string error;
    // A failed ASSERT returns from this function only; the calling test runs on.
    ASSERT_TRUE(engine->loadSceneText(text, "test.json", -1, &error)) << error;
}

std::string TestWorld::refusal(const std::string& text)
{
    std::string error;
    // ASSERT needs a void function, hence EXPECT here.
    EXPECT_FALSE(engine->loadSceneText(text, "test.json", -1, &error)) << "the scene was taken";
    return error;
}

bool TestWorld::logged(const std::string& line) const
{
    // Matches a whole line exactly, not a part of one.
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}
