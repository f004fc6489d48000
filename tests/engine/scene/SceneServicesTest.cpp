/*
 * Checks that a scene keeps one service per type, found by the type it was set as. A service is a
 * behaviour on some object, so its slot must empty when that object goes, directly or with its
 * parent. Slots belong to one scene and do not carry over to the next.
 */
#include "TestWorld.h"

#include "engine/audio/AudioEmitter.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneServices, AServiceIsFoundByTheTypeItWasSetAs)
{
    TestWorld w;
    Scene& scene = w.scene();
    EXPECT_EQ(scene.service<Probe>(), nullptr);
    Probe& first = w.probe(scene.createObject("First"));
    Probe& second = w.probe(scene.createObject("Second"));

    scene.setService(first);
    // The explicit type picks the slot: second is a Probe, but set as a Behaviour it leaves the
    // Probe slot to first.
    scene.setService<Behaviour>(second);

    EXPECT_EQ(scene.service<Probe>(), &first);
    EXPECT_EQ(scene.service<Behaviour>(), &second);
    EXPECT_EQ(scene.service<AudioEmitter>(), nullptr);
    scene.setService(second);
    EXPECT_EQ(scene.service<Probe>(), &second) << "a later service of a type replaces the earlier";
}

struct DestroyCase {
    const char* what;
    void (*destroy)(SceneObject& holder);
};

TEST(SceneServices, ADestroyedServiceReadsAsNoneFromItsDestructionOn)
{
    const DestroyCase cases[] = {
        {"its object destroyed", [](SceneObject& holder) { holder.destroy(); }},
        {"its object's parent destroyed", [](SceneObject& holder) { holder.parent()->destroy(); }},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        SceneObject& holder = w.scene().createObject("Holder", &w.scene().createObject("Parent"));
        Probe& service = w.probe(holder);
        w.scene().setService(service);
        w.frames(1);

        c.destroy(holder);
        // Checked before a frame has run, so the slot cannot wait for the object to be freed.
        EXPECT_EQ(w.scene().service<Probe>(), nullptr) << "once destroyed";
        w.frames(1);
        EXPECT_EQ(w.scene().service<Probe>(), nullptr) << "once freed";
    }
}

TEST(SceneServices, EachSceneHasItsOwnAndANewSceneStartsWithNone)
{
    TestWorld w;
    // Uses the world's engine, so it is declared after the world and destroyed before it.
    Scene other(*w.engine, "other", -1);
    Probe& here = w.probe(w.scene().createObject("Here"));
    Probe& there = w.probe(other.createObject("There"));

    w.scene().setService(here);
    EXPECT_EQ(other.service<Probe>(), nullptr);
    other.setService(there);
    EXPECT_EQ(w.scene().service<Probe>(), &here);
    EXPECT_EQ(other.service<Probe>(), &there);

    w.engine->createScene("next");
    EXPECT_EQ(w.scene().service<Probe>(), nullptr);
}

} // namespace
