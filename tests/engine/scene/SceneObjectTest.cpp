/*
 * Checks how scene objects hold their pose, parent and activity, and how they are found, called by
 * name, destroyed and copied. The tests build a small hierarchy in a fresh TestWorld, act on it,
 * then compare pointers by identity and vectors within a tolerance. Frames and seconds pass only
 * when a test asks for them, so a state can be checked both right after a call and once a frame
 * has run. Probe behaviours write to the world's journal and the engine's messages go to its log;
 * order and counts are read from those two.
 */
#include "TestWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

namespace {

// Compares component by component with an absolute tolerance, so a NaN on either side fails. A
// mismatch is reported at the line in here and the test goes on, so the printed values are what
// points to the failing call.
void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f)
{
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << "(" << a.x << ", " << a.y << ", " << a.z << ") != (" << b.x << ", " << b.y << ", " << b.z
        << ")";
}

TEST(SceneObject, EulerAnglesFollowTheAxisConventions)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("o");
    struct Case {
        glm::vec3 euler;
        glm::vec3 forward;
    };
    // Yaw 0 faces +Z. With a pitch of 30 the forward vector is (0, -sin 30, cos 30), which gives
    // the -0.5 and 0.866 below.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}}, // positive yaw turns right
        {{30, 0, 0}, {0, -0.5f, 0.8660254f}}, // positive pitch looks down
        {{0, 180, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        o.setEulerAngles(c.euler);
        expectNear(o.forward(), c.forward);
        // The same triple must come back, not just an equal rotation: a yaw of 180 could also be
        // read as pitch 180 with roll 180. Degrees are larger numbers than unit vectors, hence the
        // wider tolerance.
        expectNear(o.eulerAngles(), c.euler, 1e-3f);
    }
    // Angles read back wrapped into one turn: -30 + 360 = 330, 400 - 360 = 40, and 10 stays.
    o.setEulerAngles({-30, 400, 10});
    expectNear(o.eulerAngles(), {330, 40, 10}, 1e-3f);
}

TEST(SceneObject, WorldPoseComposesThroughParents)
{
    TestWorld w;
    SceneObject& parent = w.scene().createObject("parent");
    SceneObject& child = w.scene().createObject("child", &parent);
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale(glm::vec3(2));
    child.setLocalPosition({0, 0, 1});
    // Scale applies first, then rotation, then position: (0, 0, 1) doubled is (0, 0, 2), the yaw
    // of 90 turns it to (2, 0, 0), and the parent's 10 makes 12.
    expectNear(child.position(), {12, 0, 0});
    expectNear(child.forward(), {1, 0, 0});

    // A world position is turned back into a local one through the parent: the offset (0, 5, 0)
    // halved by the scale is (0, 2.5, 0).
    child.setPosition({10, 5, 0});
    expectNear(child.position(), {10, 5, 0});
    expectNear(parent.inverseTransformPoint(child.position()), child.localPosition());

    // Re-parenting keeps the world pose.
    child.setParent(nullptr);
    expectNear(child.position(), {10, 5, 0});
    expectNear(child.forward(), {1, 0, 0});
    EXPECT_EQ(w.scene().rootCount(), 2u);
}

TEST(SceneObject, TranslateRotateAndLookAt)
{
    TestWorld w;
    SceneObject& o = w.scene().createObject("o");
    o.setEulerAngles({0, 90, 0});
    // Moves along the object's own axes by default: facing +X, two units forward end at x = 2.
    o.translate({0, 0, 2});
    expectNear(o.position(), {2, 0, 0});
    // With false the offset is taken along the world axes, so the yaw has no part in it.
    o.translate({0, 0, 2}, false);
    expectNear(o.position(), {2, 0, 2});
    o.rotate({0, 90, 0});
    expectNear(o.forward(), {0, 0, -1});

    o.lookAt({2, 0, 12});
    expectNear(o.forward(), {0, 0, 1});
    o.lookAt({2, 10, 2}); // straight up: still a valid rotation
    // Only the forward vector is checked here; the roll about it is left open.
    expectNear(o.forward(), {0, 1, 0});
    const glm::quat before = o.rotation();
    o.lookAt(o.position()); // onto itself: unchanged
    // This comparison is exact, so a rotation worked out anew and off by rounding would fail too.
    EXPECT_EQ(o.rotation(), before);
}

TEST(SceneObject, ActiveInHierarchyAndFinds)
{
    TestWorld w;
    Scene& s = w.scene();
    SceneObject& a = s.createObject("A");
    SceneObject& b = s.createObject("B", &a);
    SceneObject& c = s.createObject("C", &b);
    c.setTag("enemy");
    SceneObject& d = s.createObject("D");
    d.setTag("enemy");

    // A scene path starts with a slash at a root; an object's path starts at its children and
    // leaves out its own name.
    EXPECT_EQ(s.findPath("/A/B/C"), &c);
    EXPECT_EQ(a.findPath("B/C"), &c);
    EXPECT_EQ(s.findPath("/A/X"), nullptr);
    // C and D both carry the tag. C wins because the whole subtree of A comes before the later
    // root D.
    EXPECT_EQ(s.findWithTag("enemy"), &c);
    EXPECT_EQ(s.findAllWithTag("enemy"), (std::vector<SceneObject*> {&c, &d}));
    EXPECT_EQ(&c.root(), &a);

    // Only the ancestor is switched off. C keeps its own flag, which is why switching A on again
    // is enough to bring C back.
    a.setActive(false);
    EXPECT_TRUE(c.activeSelf());
    EXPECT_FALSE(c.activeInHierarchy());
    // Searches see active objects only.
    EXPECT_EQ(s.findWithTag("enemy"), &d);
    EXPECT_EQ(s.findByName("C"), nullptr);
    a.setActive(true);
    EXPECT_EQ(s.findByName("C"), &c);
}

TEST(SceneObject, BehaviourLookupsOnObjectDescendantsAndRoot)
{
    TestWorld w;
    Scene& s = w.scene();
    SceneObject& root = s.createObject("root");
    SceneObject& first = s.createObject("first", &root);
    SceneObject& deep = s.createObject("deep", &first);
    SceneObject& second = s.createObject("second", &root);
    Probe& pDeep = w.probe(deep, "deep");
    Probe& pSecond = w.probe(second, "second");
    UiText& text = root.addBehaviour<UiText>();

    EXPECT_EQ(root.getBehaviour<Probe>(), nullptr);
    EXPECT_EQ(root.getBehaviour<UiText>(), &text);
    // The search goes down one branch before the next: deep lies two levels below the root, yet it
    // comes before second, which is a direct child.
    EXPECT_EQ(root.getBehaviourInChildren<Probe>(), &pDeep);
    EXPECT_EQ(root.getBehavioursInChildren<Probe>(), (std::vector<Probe*> {&pDeep, &pSecond}));
    EXPECT_EQ(deep.getBehaviourInRoot<UiText>(), &text);
    EXPECT_EQ(s.findBehaviour<Probe>(), &pDeep);
    EXPECT_TRUE(second.callOn("Probe", "say", {"hi"}));
    EXPECT_FALSE(second.callOn("Probe", "say")); // wrong number of arguments
    EXPECT_FALSE(second.callOn("NoSuchClass", "ping"));
    // The last entry is still that of the accepted call, so neither refused call added one after
    // it.
    EXPECT_EQ(w.journal.back(), "second:say hi");
}

TEST(SceneObject, CallOnAClassNobodyRegisteredIsLoggedOncePerClassAndOperation)
{
    struct Call {
        const char* className;
        const char* operation;
    };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        std::vector<std::string> logged;
    };
    const std::string boardShow
        = R"(callOn LeaderBoard.Show: no behaviour class "LeaderBoard" is registered)";
    // A line is due once for each pair of class and operation. A known class that the object
    // merely lacks makes the call return false without a line.
    const Case cases[] = {
        {"an unknown class, called three times",
            {{"LeaderBoard", "Show"}, {"LeaderBoard", "Show"}, {"LeaderBoard", "Show"}},
            {boardShow}},
        {"a known class without an instance on the object", {{"Probe", "ping"}, {"UiText", "ping"}},
            {}},
        {"two unknown names, and a new engine says it again",
            {{"RateManager", "Show"}, {"LeaderBoard", "Show"}, {"RateManager", "Show"}},
            {R"(callOn RateManager.Show: no behaviour class "RateManager" is registered)",
                boardShow}},
        {"one unknown class, two operations", {{"LeaderBoard", "Show"}, {"LeaderBoard", "Hide"}},
            {boardShow,
                R"(callOn LeaderBoard.Hide: no behaviour class "LeaderBoard" is registered)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case also means a new engine, so LeaderBoard.Show is reported again
        // although an earlier case already had it.
        TestWorld w;
        SceneObject& o = w.scene().createObject("o");
        w.log.clear();
        for (const Call& call : c.calls)
            EXPECT_FALSE(o.callOn(call.className, call.operation));
        EXPECT_EQ(w.log.lines(), c.logged);
    }
}

TEST(SceneObject, HandlesTestEmptyOnceTheirTargetIsDestroyed)
{
    TestWorld w;
    SceneObject& parent = w.scene().createObject("parent");
    SceneObject& child = w.scene().createObject("child", &parent);
    Probe& p = w.probe(child, "p");
    Ref<SceneObject> parentRef(&parent);
    Ref<SceneObject> childRef(&child);
    Ref<Probe> probeRef(&p);

    // Destroying the parent takes the child and the child's probe with it, so all three handles
    // must empty from this one call.
    parent.destroy();
    // Empty at once, not only after the frame frees them.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.get(), nullptr);
    w.frames(1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(w.scene().rootCount(), 0u);
}

TEST(SceneObject, DestroyAfterADelayOfScaledTime)
{
    TestWorld w;
    Ref<SceneObject> o(&w.scene().createObject("o"));
    o->destroy(1.0f);
    w.seconds(0.9f);
    EXPECT_TRUE(o);
    // At scale 0 the five seconds add nothing to the 0.9 already counted. The later 0.2 brings the
    // sum to 1.1, past the delay of 1.
    w.engine->time().setTimeScale(0);
    w.seconds(5);
    EXPECT_TRUE(o);
    w.engine->time().setTimeScale(1);
    w.seconds(0.2f);
    EXPECT_FALSE(o);
}

TEST(SceneObject, CopiesRewriteReferencesInsideTheCopy)
{
    TestWorld w;
    Scene& s = w.scene();
    SceneObject& outside = s.createObject("outside");
    SceneObject& original = s.createObject("man");
    original.setTag("people");
    SceneObject& head = s.createObject("head", &original);
    head.setLocalPosition({0, 1.7f, 0});
    Probe& body = w.probe(original, "body");
    Probe& headProbe = w.probe(head, "head");
    // The probe refers to one object inside the copied subtree and one outside it, through a
    // single handle, a list and a handle to a behaviour.
    body.target = Ref<SceneObject>(&head);
    body.targets = {Ref<SceneObject>(&head), Ref<SceneObject>(&outside)};
    body.other = Ref<Probe>(&headProbe);
    body.count = 42;

    SceneObject& copy = s.instantiate(
        original, {5, 0, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* copied = copy.getBehaviour<Probe>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copy.childCount(), 1u);
    SceneObject& copiedHead = copy.child(0);
    EXPECT_EQ(copy.tag(), "people");
    EXPECT_EQ(copied->count, 42);
    EXPECT_EQ(copied->target.get(), &copiedHead);
    EXPECT_EQ(copied->targets[0].get(), &copiedHead);
    // The outside object was not copied, so the copy shares it with the original.
    EXPECT_EQ(copied->targets[1].get(), &outside);
    EXPECT_EQ(copied->other.get(), copiedHead.getBehaviour<Probe>());
    // The head's offset lies on the axis of the yaw, so the rotation leaves it at 1.7 above the
    // new position.
    expectNear(copiedHead.position(), {5, 1.7f, 0});
    // The original is untouched.
    EXPECT_EQ(body.target.get(), &head);
}

// The scene keeps its behaviours by class in the order they were made; a search still answers in
// scene order, whatever order objects were made, moved and given behaviours in.
TEST(SceneObject, BehaviourSearchesAnswerInSceneOrder)
{
    TestWorld w;
    Scene& s = w.scene();
    SceneObject& late = s.createObject("late");
    SceneObject& early = s.createObject("early");
    SceneObject& hidden = s.createObject("hidden");
    SceneObject& child = s.createObject("child", &late);
    SceneObject& tpl = s.createObject("template", &s.templateHolder());
    // Probes are made in the order child, early, child2, which differs from the scene order
    // expected below.
    Probe& onChild = w.probe(child, "child");
    Probe& onEarly = w.probe(early, "early");
    Probe& secondOnChild = w.probe(child, "child2");
    w.probe(hidden, "hidden");
    w.probe(tpl, "template");
    hidden.setActive(false);
    // Moved under `early`, which comes before `late` among the roots now that `late` goes last.
    late.setParent(&early);
    SphereCollider& sphere = early.addBehaviour<SphereCollider>();
    BoxCollider& box = child.addBehaviour<BoxCollider>();

    // The tree is now early, late, child. The hidden object is inactive and the template sits
    // under the template holder, so neither probe is listed.
    EXPECT_EQ(
        s.findAllBehaviours<Probe>(), (std::vector<Probe*> {&onEarly, &onChild, &secondOnChild}));
    EXPECT_EQ(s.findBehaviour<Probe>(), &onEarly);
    // A kind that several classes are.
    EXPECT_EQ(s.findAllBehaviours<Collider>(), (std::vector<Collider*> {&sphere, &box}));
    // This takes late and child along, since late was moved under early; the probes left are the
    // two that searches pass over.
    early.destroy();
    EXPECT_EQ(s.findBehaviour<Probe>(), nullptr);
    EXPECT_TRUE(s.findAllBehaviours<Collider>().empty());
}

// Freeing copies leaves every other behaviour where it was: the rest still take their hooks in
// the order they were made, and searches still find them, however many have come and gone.
TEST(SceneObject, FreeingCopiesKeepsTheOthersHooksInOrder)
{
    TestWorld w;
    Scene& s = w.scene();
    // Kept under the template holder, the original is not counted as a root, and its probe shows
    // up neither in searches nor among the frame entries.
    SceneObject& original = s.createObject("man", &s.templateHolder());
    w.probe(original);
    std::vector<SceneObject*> kept;
    // Four rounds of six copies make 24, of which 20 are freed and one per round stays, with freed
    // neighbours made before and after it.
    for (int round = 0; round < 4; ++round) {
        std::vector<SceneObject*> made;
        for (int i = 0; i < 6; ++i)
            made.push_back(&s.instantiate(original, {0, 0, 0}, glm::quat(1, 0, 0, 0)));
        // Every copy but the last of a round goes at the end of its frame.
        for (size_t i = 0; i + 1 < made.size(); ++i)
            made[i]->destroy();
        kept.push_back(made.back());
        w.frames(1);
    }
    // The labels follow the order of making, so the journal shows the order of the hooks directly.
    for (size_t i = 0; i < kept.size(); ++i)
        kept[i]->getBehaviour<Probe>()->label = "kept" + std::to_string(i);
    w.journal.clear();
    w.frames(1);

    std::vector<std::string> frames;
    for (const std::string& entry : w.journal)
        if (entry.ends_with(":frame"))
            frames.push_back(entry);
    EXPECT_EQ(frames,
        (std::vector<std::string> {"kept0:frame", "kept1:frame", "kept2:frame", "kept3:frame"}));
    EXPECT_EQ(s.findAllBehaviours<Probe>().size(), kept.size());
    EXPECT_EQ(s.rootCount(), kept.size());
}

} // namespace
