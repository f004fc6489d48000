/*
 * Checks when calls scheduled by operation name run, in what order, and when they are dropped.
 * Probes write their operations to the world's journal, and the tests advance time and compare the
 * filtered journal with the expected events. Delays count in scaled game time, and due calls are
 * run by the frames, so nothing happens until time is advanced.
 */
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::string>;

// Operations of Probe: "ping", "later", plus every-frame hooks we filter out.
Events calls(const Events& journal)
{
    Events out;
    for (const std::string& e : journal)
        if (e.find(":ping") != std::string::npos || e.find(":later") != std::string::npos)
            out.push_back(e);
    return out;
}

TEST(DelayedCall, RunsAfterItsDelayAndDueCallsKeepTheirOrder)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("o");
    Probe& a = w.probe(o, "a");
    Probe& b = w.probe(o, "b");
    a.delayedCall("later", 1.0f);
    b.delayedCall("ping", 1.0f);
    a.delayedCall("ping", 1.0f);
    // Scheduled last but due first, so it must overtake the others. The three calls due at 1 s tie
    // and keep the order in which they were scheduled.
    b.delayedCall("later", 0.5f);
    w.seconds(0.9f);
    EXPECT_EQ(calls(w.journal), (Events {"b:later"}));
    w.seconds(0.2f);
    EXPECT_EQ(calls(w.journal), (Events {"b:later", "a:later", "b:ping", "a:ping"}));
}

TEST(DelayedCall, PauseHoldsItAndSlowMotionStretchesIt)
{
    TestWorld w;
    Probe& p = w.probe(w.scene().createObject("o"), "p");
    p.delayedCall("ping", 2.0f);
    w.engine->time().setTimeScale(0);
    w.seconds(10);
    EXPECT_TRUE(calls(w.journal).empty());
    w.engine->time().setTimeScale(0.5f);
    // At half speed 3.9 s count as 1.95 s, just short of the delay of 2 s; the next 0.2 s bring it
    // to 2.05 s.
    w.seconds(3.9f);
    EXPECT_TRUE(calls(w.journal).empty());
    w.seconds(0.2f);
    EXPECT_EQ(calls(w.journal), (Events {"p:ping"}));
}

TEST(DelayedCall, ADestroyedBehavioursCallsNeverRunAnInactiveOnesDo)
{
    TestWorld w;
    SceneObject& gone = w.scene().createObject("gone");
    SceneObject& asleep = w.scene().createObject("asleep");
    w.probe(gone, "gone").delayedCall("ping", 0.1f);
    w.probe(asleep, "asleep").delayedCall("ping", 0.1f);
    // Both changes come before the calls are due, so the state at the due time decides, not the
    // one at scheduling.
    gone.destroy();
    asleep.setActive(false);
    w.seconds(0.5f);
    EXPECT_EQ(calls(w.journal), (Events {"asleep:ping"}));
    // The destroyed behaviour's call must leave the queue too, not merely be passed over.
    EXPECT_EQ(w.scene().pendingDelayedCalls(), 0u);
}

TEST(DelayedCall, UnknownOperationIsLoggedAndIgnored)
{
    TestWorld w;
    Probe& p = w.probe(w.scene().createObject("o"), "p");
    p.delayedCall("noSuchThing", 0.1f);
    p.delayedCall("say", 0.1f); // takes an argument: not something a delay can run
    w.seconds(0.5f);
    EXPECT_TRUE(
        w.logged("DelayedCall: Probe has no operation without arguments named \"noSuchThing\""));
    EXPECT_TRUE(w.logged("DelayedCall: Probe has no operation without arguments named \"say\""));
}

// An operation that schedules itself again with no delay runs once a frame, not forever.
class Repeater : public Behaviour {
public:
    static constexpr const char* kClassName = "Repeater";
    // Delayed calls find the operation by this name, so it must match the string that again()
    // passes.
    static void reflect(ClassBuilder<Repeater>& c) { c.op("again", &Repeater::again); }
    int runs = 0;
    void again()
    {
        ++runs;
        delayedCall("again", 0.0f);
    }
};

TEST(DelayedCall, ACallScheduledWhileCallsRunWaitsForTheNextFrame)
{
    TestWorld w;
    w.registry.add<Repeater>();
    auto& r = w.scene().createObject("r").addBehaviour<Repeater>();
    r.delayedCall("again", 0.0f);
    w.frames(3);
    // One run for each frame. If a call added during the pass ran in the same pass, the first
    // frame would never end.
    EXPECT_EQ(r.runs, 3);
}

} // namespace
