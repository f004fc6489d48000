#include "StageWorld.h"

#include "characters/GangsterWithBriefcase.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kStageTwoScene = 4;
// His whole walk takes under two minutes; past that he has lost his way.
constexpr int kWalkFrames = 120 * 60;
constexpr const char* kCourierBriefcase = "/Courier/Hips/Torso/UpperArm_R/LowerArm_R/Briefcase";
constexpr const char* kBuyerBriefcase = "/Buyer/Hips/Torso/UpperArm_L/LowerArm_L/Briefcase";

// Writes down the hand-over and the escapes, in the order they are heard.
class MeetingListener : public Behaviour {
public:
    static constexpr const char* kClassName = "DrugDealerStageTestListener";
    static void reflect(ClassBuilder<MeetingListener>& c)
    {
        c.op("takeNow", &MeetingListener::takeNow).op("escaped", &MeetingListener::escaped);
    }

    std::vector<std::string> heard;

    void takeNow() { heard.push_back("takeNow"); }
    void escaped()
    {
        if (std::find(heard.begin(), heard.end(), "escaped") == heard.end())
            heard.push_back("escaped");
    }
    bool hasEscaped() const
    {
        return std::find(heard.begin(), heard.end(), "escaped") != heard.end();
    }
};

// Stage 2 as shipped: the hand-over at the school corner.
struct DrugDealer : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(loadStage(w, kStageTwoScene)); }

    MeetingListener& listen()
    {
        w.registry.add<MeetingListener>();
        auto& listener = w.scene().createObject("Listener").addBehaviour<MeetingListener>();
        w.center().AddObserver(listener, "takeNow");
        w.center().AddObserver(listener, "escaped");
        return listener;
    }

    // Frames until `done` holds, for at most the courier's whole walk; whether it came.
    bool runUntil(const std::function<bool()>& done)
    {
        for (int frame = 0; frame < kWalkFrames && !done(); ++frame)
            w.frames(1);
        return done();
    }

    glm::vec3 eye() { return playerEye(w); }

    // What stands first between the eye and a man's head at `feet`, other than `man` himself;
    // null when the player sees it.
    SceneObject* hidesHead(const glm::vec3& feet, const SceneObject* man = nullptr)
    {
        SceneObject* met = firstInSight(w, feet + glm::vec3(0, kHeadAboveFeet, 0));
        return man && met && met->isDescendantOf(*man) ? nullptr : met;
    }

    SceneObject& courier() { return *w.scene().findPath("/Courier"); }
    GangsterWithBriefcase& script() { return *courier().getBehaviour<GangsterWithBriefcase>(); }
    bool active(const char* path) { return w.scene().findPath(path)->activeInHierarchy(); }

    TestWorld w {LONGSHOT_SCENES_DIR};
};

// Left alone, the courier hands the briefcase over once, as his wait ends, and only then walks
// off and escapes.
TEST_F(DrugDealer, LeftAloneTheBriefcaseChangesHandsOnceAndThenHeEscapes)
{
    MeetingListener& listener = listen();
    EXPECT_TRUE(active(kCourierBriefcase));
    EXPECT_FALSE(active(kBuyerBriefcase));
    ASSERT_TRUE(runUntil([&] { return script().isIdle; }));
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_TRUE(active(kCourierBriefcase)) << "he keeps it while he waits";

    ASSERT_TRUE(runUntil([&] { return listener.hasEscaped(); }));
    EXPECT_EQ(listener.heard, (std::vector<std::string> {"takeNow", "escaped"}));
    EXPECT_FALSE(active(kCourierBriefcase));
    EXPECT_TRUE(active(kBuyerBriefcase));
    auto* gc = &mission(w);
    w.seconds(2.1f);
    EXPECT_EQ(gc->MissionDetailsText->text, "TARGET ESCAPED");
}

// A shot while he waits calls the hand-over off: he runs off with the briefcase.
TEST_F(DrugDealer, AShotDuringTheWaitEndsItWithoutTheHandOver)
{
    MeetingListener& listener = listen();
    ASSERT_TRUE(runUntil([&] { return script().isIdle; }));
    w.seconds(script().waitLeft() / 2.0f);
    ASSERT_TRUE(script().isIdle);
    w.center().PostNotification(nullptr, "OnBulletFire");
    EXPECT_EQ(script().state, GangsterWithBriefcase::STATE_RUN);

    ASSERT_TRUE(runUntil([&] { return listener.hasEscaped(); }));
    EXPECT_EQ(listener.heard, std::vector<std::string> {"escaped"});
    EXPECT_TRUE(active(kCourierBriefcase));
    EXPECT_FALSE(active(kBuyerBriefcase));
}

// The courier is the target and the buyer counts too: either death wins. Every other figure is
// a bystander whose death fails the mission.
TEST_F(DrugDealer, KillingTheCourierOrTheBuyerWinsAndKillingAnyoneElseFailsTheMission)
{
    const std::vector<std::string> figures = shootable(w);
    ASSERT_GT(figures.size(), 2u);
    for (const char* counted : {"/Courier", "/Buyer"})
        EXPECT_NE(std::find(figures.begin(), figures.end(), counted), figures.end()) << counted;
    for (const std::string& path : figures) {
        expectKillEndsMission(kStageTwoScene, path, path == "/Courier" || path == "/Buyer");
    }
}

// The player sees the courier's head from where he starts to where he turns the corner, and
// the meeting in between; round the corner, where he escapes, the corner building hides him.
// All of it 150 to 500 m away.
TEST_F(DrugDealer, TheCourierIsInRangeAndInSightUntilHeTurnsTheCorner)
{
    clearFigures(w);
    SceneObject* set = w.scene().findPath("/SchoolCorner");
    ASSERT_NE(set, nullptr);
    struct Case {
        const char* place;
        bool inSight;
    };
    const Case cases[] = {
        {"/Courier", true}, {"/ComeRoute/P0", true}, {"/ComeRoute/P1", true},
        {"/Buyer", true}, // the meeting
        {"/LeaveRoute/P0", true}, {"/LeaveRoute/P1", true},
        {"/LeaveRoute/P2", false}, // where he escapes
    };
    for (const Case& c : cases) {
        const glm::vec3 feet = w.scene().findPath(c.place)->position();
        const float range = glm::distance(eye(), feet);
        EXPECT_GE(range, 150.0f) << c.place;
        EXPECT_LE(range, 500.0f) << c.place;
        const SceneObject* hidden = hidesHead(feet);
        EXPECT_EQ(hidden == nullptr, c.inSight)
            << c.place << (hidden ? " is hidden by " + hidden->name() : "");
        if (hidden) {
            EXPECT_TRUE(hidden->isDescendantOf(*set)) << hidden->name();
        }
    }
}

// The player stands on his vantage point, 15 to 40 m above the street: with nothing under him
// he would fall to it.
TEST_F(DrugDealer, ThePlayerStaysOnHisVantagePoint)
{
    expectPlayerStaysOnVantagePoint(w);
}

// He walks round the railings, the buyer and the corner, never through them; while he waits,
// the buyer never stands between the player and his head.
TEST_F(DrugDealer, TheCourierWalksThroughNothingAndTheBuyerNeverHidesHim)
{
    clearFigures(w, {"/Courier", "/Buyer"});
    MeetingListener& listener = listen();
    SceneObject& man = courier();
    bool waited = false;
    glm::vec3 last = man.position();
    for (int frame = 0; frame < kWalkFrames && !listener.hasEscaped(); ++frame) {
        w.frames(1);
        const glm::vec3 now = man.position();
        const SceneObject* met = chestMeets(w, last, now, &man);
        ASSERT_EQ(met, nullptr) << "at " << now.x << ", " << now.z << " he walks through "
                                << met->name();
        last = now;
        if (script().isIdle) {
            waited = true;
            const SceneObject* hidden = hidesHead(now, &man);
            ASSERT_EQ(hidden, nullptr) << "where he waits he is hidden by " << hidden->name();
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_TRUE(listener.hasEscaped());
}

// The player tells the courier by his green jacket: nobody else wears anything near it.
TEST_F(DrugDealer, NobodyElseWearsTheCouriersJacket)
{
    const Color jacket = colourOf(courier(), kShirtMesh);
    int others = 0;
    for (const std::string& path : shootable(w)) {
        if (path == "/Courier")
            continue;
        ++others;
        const Color shirt = colourOf(*w.scene().findPath(path), kShirtMesh);
        const float apart = glm::distance(
            glm::vec3(shirt.r, shirt.g, shirt.b), glm::vec3(jacket.r, jacket.g, jacket.b));
        EXPECT_GT(apart, 0.3f) << path;
    }
    EXPECT_GT(others, 0);
}

} // namespace
