/*
 * Checks the order in which behaviours receive their hooks as objects are created, switched off,
 * destroyed or replaced with their scene. Probes and a small test class write each hook to one
 * shared journal, which the tests compare with the expected sequence. Loading, enabling and
 * disabling show up within the call that causes them, while starting, steps, frames and overlays
 * need a frame to run. Many tests therefore clear the journal just before the part they look at.
 */
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::string>;

// Events of one probe, in order, without the every-frame noise unless asked for.
Events eventsOf(const Events& journal, const std::string& label, bool withFrames = false)
{
    Events out;
    for (const std::string& e : journal) {
        // Searching backwards from position 0 can match only at the start. The colon keeps the
        // label "p" from also taking the events of "parent".
        if (e.rfind(label + ":", 0) != 0)
            continue;
        const std::string event = e.substr(label.size() + 1);
        if (withFrames || (event != "frame" && event != "step" && event != "overlay"))
            out.push_back(event);
    }
    return out;
}

// A class without frame hooks of its own, and one made from it that has them: the scene drops
// the first from its hook lists and must keep calling the second.
class Quiet : public Behaviour {
public:
    // A behaviour with no hooks at all, so it leaves no trace in the journal.
    static constexpr const char* kClassName = "Quiet";
    static void reflect(ClassBuilder<Quiet>&) { }
};

class Ticker : public Quiet {
public:
    static constexpr const char* kClassName = "Ticker";
    static void reflect(ClassBuilder<Ticker>&) { }

protected:
    void onPhysicsStep() override { note("step"); }
    void onFrame() override { note("frame"); }

private:
    // Writes to the same journal as the probes, in the same "name:event" form, so that the order
    // between the two classes can be compared.
    void note(const std::string& event) { Probe::sink->push_back(object().name() + ":" + event); }
};

TEST(Lifecycle, FrameHooksRunInCreationOrderForTheClassesThatHaveThem)
{
    TestWorld w;
    w.registry.add<Quiet>();
    w.registry.add<Ticker>();
    // Makes a physics step as long as a frame, so that each frame brings exactly one step.
    w.engine->time().setFixedDeltaTime(1.0f / 60.0f);
    Scene& scene = w.scene();
    auto make = [&](const std::string& name, const BehaviourClass& cls) -> SceneObject& {
        SceneObject& o = scene.createObject(name);
        o.addBehaviour(cls);
        return o;
    };
    const BehaviourClass& quiet = w.registry.classOf<Quiet>();
    const BehaviourClass& ticker = w.registry.classOf<Ticker>();
    make("a", ticker);
    SceneObject& b = make("b", quiet);
    w.probe(scene.createObject("p"));
    SceneObject& c = make("c", ticker);
    // Eight more objects without hooks, enough to show that dropping many entries does not disturb
    // those that stay.
    for (char i = '0'; i < '8'; ++i)
        make(std::string("q").append(1, i), quiet);
    w.frames(2);
    // The first two frames cover starting and let the scene find out which classes lack hooks;
    // only the third is compared.
    w.journal.clear();
    w.frames(1);
    // All steps come before all frame hooks, and overlays come last. Ticker has no overlay hook,
    // so only the probe appears there.
    EXPECT_EQ(w.journal,
        (Events {"a:step", "p:step", "c:step", "a:frame", "p:frame", "c:frame", "p:overlay"}));

    // Freed after they left the lists, and while still in them; made once the scene knows.
    b.destroy();
    c.destroy();
    w.frames(1);
    make("d", quiet);
    make("e", ticker);
    w.frames(1);
    w.journal.clear();
    w.frames(1);
    EXPECT_EQ(w.journal,
        (Events {"a:step", "p:step", "e:step", "a:frame", "p:frame", "e:frame", "p:overlay"}));
}

TEST(Lifecycle, HooksRunInTheDocumentedOrder)
{
    TestWorld w;
    w.engine->time().setFixedDeltaTime(1.0f / 60.0f);
    SceneObject& o = w.scene().createObject("p");
    w.probe(o);
    w.frames(2);
    // The closing "disabled" is written without another frame, so destroying an object disables it
    // at once.
    o.destroy();
    EXPECT_EQ(eventsOf(w.journal, "p", true),
        (Events {"loaded", "enabled", "started", "step", "frame", "overlay", "step", "frame",
            "overlay", "disabled"}));
}

TEST(Lifecycle, AnObjectMadeDuringPlayStartsInTheNextFrame)
{
    TestWorld w;
    w.engine->time().setFixedDeltaTime(1.0f / 60.0f);
    SceneObject& o = w.scene().createObject("late");
    // The scene is already running when the probe is added, which makes this a late arrival and
    // not part of the initial load.
    w.frames(1);
    w.probe(o);
    // Loaded at once, but not started inside the call that made it.
    EXPECT_EQ(eventsOf(w.journal, "late"), (Events {"loaded", "enabled"}));
    w.frames(1);
    EXPECT_EQ(eventsOf(w.journal, "late", true),
        (Events {"loaded", "enabled", "started", "step", "frame", "overlay"}));
}

TEST(Lifecycle, InactiveObjectsTakeNoHooksButTheirOperationsRun)
{
    TestWorld w;
    w.engine->time().setFixedDeltaTime(1.0f / 60.0f);
    SceneObject& parent = w.scene().createObject("parent");
    SceneObject& child = w.scene().createObject("p", &parent);
    Probe& p = w.probe(child);
    w.frames(1);
    parent.setActive(false);
    // Cleared after the parent was switched off, so the child's "disabled" is not in the journal
    // compared below.
    w.journal.clear();
    w.frames(3);
    p.ping();
    EXPECT_EQ(w.journal, (Events {"p:ping"}));

    parent.setActive(true);
    w.frames(1);
    // Reactivation brings "enabled" but no second "loaded" or "started". The ping is still listed
    // because the journal was not cleared again.
    EXPECT_EQ(
        eventsOf(w.journal, "p", true), (Events {"ping", "enabled", "step", "frame", "overlay"}));
}

TEST(Lifecycle, AnObjectInactiveAtLoadLoadsWhenFirstActivated)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("p");
    // Must come before the probe is added: on an active object the probe would be loaded at once.
    o.setActive(false);
    w.probe(o);
    w.frames(2);
    EXPECT_TRUE(eventsOf(w.journal, "p").empty());
    o.setActive(true);
    w.frames(1);
    EXPECT_EQ(eventsOf(w.journal, "p"), (Events {"loaded", "enabled", "started"}));
}

TEST(Lifecycle, DisabledBehaviourStopsAndResumes)
{
    TestWorld w;
    Probe& p = w.probe(w.scene().createObject("p"));
    w.frames(1);
    p.setEnabled(false);
    w.frames(2);
    p.setEnabled(true);
    // The last "enabled" arrives without a frame after it, and "started" is not repeated.
    EXPECT_EQ(
        eventsOf(w.journal, "p"), (Events {"loaded", "enabled", "started", "disabled", "enabled"}));
}

TEST(Lifecycle, ANewSceneReplacesTheOldOneWithItsCenter)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("old");
    w.probe(o);
    w.frames(1);
    // These references turn false when their target is destroyed. The plain reference o must not
    // be used once the new scene is loaded.
    Ref<SceneObject> oldObject(&o);
    Ref<Behaviour> oldCenter(&w.center());
    w.journal.clear();
    std::string error;
    // The 5 is the scene index checked below; a failed load prints its error text and ends the
    // test.
    ASSERT_TRUE(w.engine->loadSceneText(R"({"name": "next", "objects": [
        {"name": "fresh", "components": [{"type": "Probe", "label": "new"}]}]})",
        "next.json", 5, &error))
        << error;
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(oldCenter);
    EXPECT_EQ(eventsOf(w.journal, "old"), (Events {"disabled"}));
    EXPECT_EQ(w.scene().name(), "next");
    EXPECT_EQ(w.scene().index(), 5);
    EXPECT_NE(&w.center(), nullptr);
}

TEST(Lifecycle, PhysicsStepsFollowScaledTime)
{
    TestWorld w;
    w.probe(w.scene().createObject("p"));
    auto steps
        = [&] { return std::count(w.journal.begin(), w.journal.end(), std::string("p:step")); };
    w.seconds(1.0f); // 0.02 s steps
    // One second holds 50 steps of 0.02 s, and 25 at half speed. The margin of one allows for a
    // step that falls on the boundary.
    EXPECT_NEAR(steps(), 50, 1);
    w.journal.clear();
    w.engine->time().setTimeScale(0);
    w.seconds(1.0f);
    EXPECT_EQ(steps(), 0);
    w.engine->time().setTimeScale(0.5f);
    w.seconds(1.0f);
    EXPECT_NEAR(steps(), 25, 1);
}

} // namespace
