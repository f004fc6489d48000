/*
 * Exercises the per-scene notification centre: observers subscribe by name, a post reaches the
 * subscribed objects in order, and each handler that runs adds a line to the world's journal. The
 * Bus fixture supplies the world, makes observers and posts without a sender; handled() then
 * reduces the journal to the lines the tests compare. Echo adds a second handler on the same
 * object and a post made during delivery. Later tests cover how entries are pruned, removed and
 * renewed with the scene.
 */
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::string>;

// A second class with the same handler, and one that posts from inside a delivery.
class Echo : public Behaviour {
public:
    static constexpr const char* kClassName = "Echo";
    static void reflect(ClassBuilder<Echo>& c)
    {
        // Both handlers must be listed here under the names that are posted, since the centre is
        // given only a name and finds the handler by it.
        c.op("OnBulletFire", &Echo::OnBulletFire).op("escaped", &Echo::escaped);
    }
    // Must be set before the first delivery, because both handlers write through it unchecked.
    std::vector<std::string>* journal = nullptr;
    void OnBulletFire()
    {
        journal->push_back(object().name() + ":echo OnBulletFire");
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, "escaped");
    }
    void escaped() { journal->push_back(object().name() + ":echo escaped"); }
};

struct Bus : ::testing::Test {
    Bus()
    {
        w.registry.add<Echo>();
        w.engine->createScene("bus");
    }
    Probe& observer(const std::string& name) { return w.probe(w.scene().createObject(name)); }
    // Keeps only lines that mention one of the three notifications used here, so other journal
    // entries do not disturb the comparisons. A test that posts a new name has to add it to this
    // filter.
    Events handled() const
    {
        Events out;
        for (const std::string& e : w.journal)
            if (e.find("OnBulletFire") != std::string::npos
                || e.find("escaped") != std::string::npos || e.find("ping") != std::string::npos)
                out.push_back(e);
        return out;
    }
    void post(const std::string& name) { w.center().PostNotification(nullptr, name); }

    TestWorld w;
};

TEST_F(Bus, DeliversInSubscriptionOrderOncePerObserver)
{
    Probe& a = observer("a");
    Probe& b = observer("b");
    w.center().AddObserver(b, "OnBulletFire");
    w.center().AddObserver(a, "OnBulletFire");
    w.center().AddObserver(a, "OnBulletFire", &b); // again, with a sender: still one entry
    post("OnBulletFire");
    EXPECT_EQ(handled(), (Events {"b:OnBulletFire", "a:OnBulletFire"}));
    EXPECT_EQ(w.center().observerCount("OnBulletFire"), 2u);
}

TEST_F(Bus, EveryBehaviourOfTheObjectWithTheHandlerRuns)
{
    SceneObject& man = w.scene().createObject("man");
    Probe& subscriber = w.probe(man);
    Echo& bystander = man.addBehaviour<Echo>(); // never subscribes
    bystander.journal = &w.journal;
    UiText& noHandler = man.addBehaviour<UiText>();
    (void)noHandler;
    w.center().AddObserver(subscriber, "OnBulletFire");
    // The probe asks for "escaped" but the line in the journal comes from Echo: a subscription
    // selects the object, and its behaviours that have the handler run.
    w.center().AddObserver(subscriber, "escaped");
    post("OnBulletFire");
    // The echo's nested post of "escaped" is delivered at once, inside the outer delivery.
    EXPECT_EQ(
        handled(), (Events {"man:OnBulletFire", "man:echo OnBulletFire", "man:echo escaped"}));
}

TEST_F(Bus, AnObjectSubscribedThroughTwoBehavioursHearsTwice)
{
    SceneObject& man = w.scene().createObject("man");
    Probe& p = w.probe(man);
    Probe& q = w.probe(man);
    // Both probes sit on the same object, so a label of its own is needed to tell their lines
    // apart.
    q.label = "man2";
    w.center().AddObserver(p, "ping");
    w.center().AddObserver(q, "ping");
    post("ping");
    // Each of the two subscriptions runs both probes, giving 2 x 2 = 4 lines. The
    // once-per-observer rule compares behaviours, not objects.
    EXPECT_EQ(handled(), (Events {"man:ping", "man2:ping", "man:ping", "man2:ping"}));
}

TEST_F(Bus, DestroyedObserversAreSkippedAndPrunedByTheNextPost)
{
    Probe& a = observer("a");
    Probe& b = observer("b");
    w.center().AddObserver(a, "OnBulletFire");
    w.center().AddObserver(b, "OnBulletFire");
    a.object().destroy();
    // Destroying an observer does not touch the list. The count stays at 2 until the next post
    // walks it, skips the dead entry and drops it.
    EXPECT_EQ(w.center().observerCount("OnBulletFire"), 2u);
    post("OnBulletFire");
    EXPECT_EQ(handled(), (Events {"b:OnBulletFire"}));
    EXPECT_EQ(w.center().observerCount("OnBulletFire"), 1u);

    // A list emptied by pruning keeps its entry: later posts say nothing and deliver nothing.
    b.object().destroy();
    post("OnBulletFire");
    w.log.clear();
    post("OnBulletFire");
    EXPECT_TRUE(w.center().hasEntry("OnBulletFire"));
    EXPECT_TRUE(w.log.lines().empty());
}

// Empty names are a scene's mistake and always said; a post nobody observes happens in
// normal play (an escape with nobody listening), so it is said only to a verbose log.
TEST_F(Bus, DiagnosticsForEmptyAndUnknownNames)
{
    struct Case {
        bool verbose;
        Events logged;
    };
    const Case cases[] = {
        {false,
            {"Null name specified for notification in AddObserver.",
                "Null name sent to PostNotification."}},
        {true,
            {"Null name specified for notification in AddObserver.",
                "Null name sent to PostNotification.",
                "Notify list not found in PostNotification: OnCriminalEscaped"}},
    };
    Probe& a = observer("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verbose ? "verbose" : "normal");
        // The cases share one world and one log, so each has to start from an empty log.
        w.log.clear();
        w.log.setVerbose(c.verbose);
        w.center().AddObserver(a, "");
        post("");
        post("OnCriminalEscaped");
        EXPECT_EQ(w.log.lines(), c.logged);
    }
}

TEST_F(Bus, ASubscriberWithoutTheHandlerIsSkippedSilently)
{
    SceneObject& label = w.scene().createObject("label");
    UiText& text = label.addBehaviour<UiText>();
    // Subscribing does not check for a handler; the lack of one shows only on delivery, where it
    // is passed over without a log line.
    w.center().AddObserver(text, "OnBulletFire");
    post("OnBulletFire");
    EXPECT_TRUE(w.log.lines().empty());
}

TEST_F(Bus, RemoveObserverDropsTheEntryWhenItsListEmpties)
{
    Probe& a = observer("a");
    w.center().AddObserver(a, "ping");
    w.center().RemoveObserver(a, "ping");
    // Removing from a name that has no entry must be harmless. Unlike pruning during a post, which
    // keeps an emptied entry, removing the last observer erases it.
    w.center().RemoveObserver(a, "never subscribed");
    EXPECT_FALSE(w.center().hasEntry("ping"));
}

TEST_F(Bus, EachSceneGetsANewEmptyCenter)
{
    Probe& a = observer("a");
    NotificationCenter& first = w.center();
    w.center().AddObserver(a, "ping");
    // Within one scene each request returns the same centre, which lives on an object of its own
    // in that scene.
    EXPECT_EQ(&w.center(), &first);
    EXPECT_EQ(w.scene().findByName("Default Notification Center"), &first.object());

    w.engine->createScene("next");
    // The new centre is judged by its contents: the "ping" subscription made in the old scene must
    // not carry over.
    NotificationCenter& second = w.center();
    EXPECT_EQ(second.observerCount("ping"), 0u);
    EXPECT_FALSE(second.hasEntry("ping"));
}

} // namespace
