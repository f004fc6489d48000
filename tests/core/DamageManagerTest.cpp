#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/CoreBehaviours.h"
#include "core/DamageManager.h"
#include "core/GameController.h"
#include "core/NotificationCenter.h"
#include "core/ScoreManager.h"
#include "engine/Engine.h"
#include "engine/EngineBehaviours.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <memory>
#include <string>
#include <vector>

namespace {

// Death handlers and mission notifications, in the order they ran.
std::vector<std::string>* journal = nullptr;

// Entries are dropped while no Mission is alive, because the journal pointer is null then.
void note(const std::string& entry)
{
    if (journal)
        journal->push_back(entry);
}

// Stands in for a character class not built yet: registered under its real name, with its
// death handlers and, where a rule reads one, its bool field.
template <const char* Name, const char* Flag = nullptr>
class StandIn : public Behaviour {
public:
    // The class name comes from the template argument, so each name array makes a separate
    // behaviour class that the registry can find by that string.
    static constexpr const char* kClassName = Name;
    static void reflect(ClassBuilder<StandIn>& c)
    {
        if constexpr (Flag != nullptr)
            c.field(Flag, &StandIn::flag);
        c.op("OnDie", &StandIn::OnDie)
            .op("HostageDie", &StandIn::HostageDie)
            .op("OnHitCar", &StandIn::OnHitCar);
    }

    bool flag = false;

    void OnDie() { note(std::string(Name) + ".OnDie"); }
    void HostageDie() { note(std::string(Name) + ".HostageDie"); }
    void OnHitCar() { note(std::string(Name) + ".OnHitCar"); }
};

// These are named arrays because a string literal cannot be a template argument; their addresses
// tell the StandIn instantiations apart.
constexpr char kPeopleScript[] = "PeopleScript";
constexpr char kWoman[] = "Woman";
constexpr char kHostage[] = "Hostage";
constexpr char kGangstersInACar[] = "GangstersInACar";
constexpr char kCriminalScript[] = "CriminalScript";
constexpr char kGangsterScript[] = "GangsterScript";
constexpr char kKillerScript[] = "killerScript";
constexpr char kIsHeartShoot[] = "isHeartShoot";
constexpr char kEnemySniper[] = "EnemySniper";
constexpr char kOnlyStandingEnemy[] = "OnlyStandingEnemy";
constexpr char kGangsterWalkAway[] = "GangsterWalkAway";
constexpr char kPrisonerScript[] = "PrisonerScript";
constexpr char kGangsterWithBriefcase[] = "GangsterWithBriefcase";
constexpr char kGangsterOutOfCar[] = "GangsterOutOfCar";
constexpr char kIsChipShoot[] = "isChipShoot";
constexpr char kParachuteEnemyScript[] = "ParachuteEnemyScript";
// Not in the rules: it falls to the last one.
constexpr char kManDScript[] = "ManDScript";

void registerStandIns(BehaviourRegistry& r)
{
    r.add<StandIn<kPeopleScript>>();
    r.add<StandIn<kWoman>>();
    r.add<StandIn<kHostage>>();
    r.add<StandIn<kGangstersInACar>>();
    r.add<StandIn<kCriminalScript>>();
    r.add<StandIn<kGangsterScript>>();
    // This class and GangsterOutOfCar are the two registered with a flag field, which setFlag can
    // then switch on to bring in the heart or chip rule.
    r.add<StandIn<kKillerScript, kIsHeartShoot>>();
    r.add<StandIn<kEnemySniper>>();
    r.add<StandIn<kOnlyStandingEnemy>>();
    r.add<StandIn<kGangsterWalkAway>>();
    r.add<StandIn<kPrisonerScript>>();
    r.add<StandIn<kGangsterWithBriefcase>>();
    r.add<StandIn<kGangsterOutOfCar, kIsChipShoot>>();
    r.add<StandIn<kParachuteEnemyScript>>();
    r.add<StandIn<kManDScript>>();
}

// Hears the failures the damage handling posts.
class FailureListener : public Behaviour {
public:
    static constexpr const char* kClassName = "DamageManagerTestListener";
    static void reflect(ClassBuilder<FailureListener>& c)
    {
        // The operation names must equal the notification names that Mission subscribes this
        // listener to, or a failure would not reach the journal.
        c.op("CivilianKilled", &FailureListener::CivilianKilled)
            .op("heartMissed", &FailureListener::heartMissed)
            .op("chipMissed", &FailureListener::chipMissed);
    }

    void CivilianKilled() { note("CivilianKilled"); }
    void heartMissed() { note("heartMissed"); }
    void chipMissed() { note("chipMissed"); }
};

// A mission with the mission controller, a score overlay and one character. Its registry
// holds the stand-ins instead of the game's characters, whose names they take.
struct Mission {
    // The journal is set and the registry filled before the engine and scene exist, so that
    // whatever the scene creates finds its class registered and can already write entries.
    Mission()
    {
        log.setEcho(false);
        journal = &entries;
        registerEngineBehaviours(registry);
        registerCoreBehaviours(registry);
        registerStandIns(registry);
        registry.add<FailureListener>();
        engine = std::make_unique<Engine>(
            registry, store, log, Engine::Settings {LONGSHOT_TEST_DATA, 7});
        engine->createScene("damage");

        SceneObject& holder = scene().createObject("GameController");
        // The damage handling reaches the controller through this tag: the test that changes it to
        // "Untagged" expects the kill to go uncounted although the object is still there.
        holder.setTag("GameController");
        controller = &holder.addBehaviour<GameController>();
        // Far off, so that no test completes the mission.
        controller->criminalsToKill = 99;
        scores = &scene().createObject("Score").addBehaviour<ScoreManager>();

        auto& listener = scene().createObject("Listener").addBehaviour<FailureListener>();
        NotificationCenter& center = NotificationCenter::DefaultCenter(scene());
        for (const char* name : {"CivilianKilled", "heartMissed", "chipMissed"})
            center.AddObserver(listener, name);

        character = &scene().createObject("Character");
        damage = &character->addBehaviour<DamageManager>();
    }
    ~Mission()
    {
        // The engine goes first, while the journal still points at live entries. The pointer is
        // then cleared before the entries member is destroyed, so a later note cannot write into a
        // dead vector.
        engine.reset();
        journal = nullptr;
    }

    Scene& scene() { return *engine->scene(); }
    // Sixty frames make one second of simulated time, so frames(90) advances 1.5 s.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            engine->runFrame(1.0f / 60.0f);
    }
    // Adds a registered class to the character by name. The name must be one that the constructor
    // registered, since the class found is dereferenced.
    Behaviour& carry(const char* className)
    {
        const BehaviourClass* cls = registry.find(className);
        EXPECT_NE(cls, nullptr) << className;
        return character->addBehaviour(*cls);
    }
    void setFlag(Behaviour& b, const char* name)
    {
        *static_cast<bool*>(b.behaviourClass().field(name)->address(b)) = true;
    }
    // Templates named Body0, Body1, ... as the character's dead bodies.
    void giveDeadBodies(int count)
    {
        // Body i lands at index i of deadbody, which is the index a hit's suffix selects.
        // Parenting it under the template holder keeps it out of findByName, and deadBodyCopy
        // relies on that to find only a copy in play.
        for (int i = 0; i < count; ++i)
            damage->deadbody.emplace_back(
                &scene().createObject("Body" + std::to_string(i), &scene().templateHolder()));
    }
    // The copy of a dead body in play, or null.
    SceneObject* deadBodyCopy(const std::string& name) { return scene().findByName(name); }

    // The order of these members matters: the store takes the log's address, and the engine is
    // built on the registry, store and log, so it is declared after them.
    Log log;
    KeyValueStore store {":memory:", &log};
    BehaviourRegistry registry;
    std::vector<std::string> entries;
    std::unique_ptr<Engine> engine;
    // These pointers own nothing; they point into the engine's scene. The character and its damage
    // component are gone once the swapped living model is removed, so a test that runs that long
    // watches the object through a Ref.
    GameController* controller = nullptr;
    ScoreManager* scores = nullptr;
    SceneObject* character = nullptr;
    DamageManager* damage = nullptr;
};

constexpr glm::vec3 kPush {0.0f, 0.0f, 100.0f};
// A character starts with 100 hit points, so one body hit of 150 kills and leaves -50. The zone
// damage below is what marks a hit on the heart or the chip.
constexpr int kBodyDamage = 150;
constexpr int kZoneKill = DamageManager::kZoneKillDamage;

struct DeathCase {
    const char* what;
    std::vector<const char*> carries;
    const char* flag;
    const char* tag;
    int damage;
    // Handlers run and notifications heard, in order.
    std::vector<std::string> expected;
    bool counted;
};

TEST(DamageManager, EachCharacterKindDiesByItsRule)
{
    // The journal must match exactly, so an extra handler fails a row just as a missing one does.
    // Rows worth noting: a chip carrier hit in the body still runs OnDie but is not counted, and a
    // prisoner tagged "people" is counted and also fails the mission. The last row adds
    // CriminalScript first, yet the PeopleScript rule must win.
    const DeathCase cases[] = {
        {"bystander", {kPeopleScript}, nullptr, nullptr, kBodyDamage,
            {"PeopleScript.OnDie", "CivilianKilled"}, false},
        {"woman", {kWoman}, nullptr, nullptr, kBodyDamage, {"Woman.OnDie", "CivilianKilled"},
            false},
        {"hostage", {kHostage}, nullptr, nullptr, kBodyDamage,
            {"Hostage.HostageDie", "CivilianKilled"}, false},
        {"gangsters' car", {kGangstersInACar}, nullptr, nullptr, kBodyDamage,
            {"GangstersInACar.OnHitCar"}, false},
        {"criminal", {kCriminalScript}, nullptr, nullptr, kBodyDamage, {"CriminalScript.OnDie"},
            true},
        {"hostage taker", {kGangsterScript}, nullptr, nullptr, kBodyDamage,
            {"GangsterScript.OnDie"}, true},
        {"heart-rule killer, body hit", {kKillerScript}, kIsHeartShoot, nullptr, kBodyDamage,
            {"heartMissed"}, false},
        {"heart-rule killer, heart hit", {kKillerScript}, kIsHeartShoot, nullptr, kZoneKill,
            {"killerScript.OnDie"}, true},
        {"killer without the rule", {kKillerScript}, nullptr, nullptr, kBodyDamage,
            {"killerScript.OnDie"}, true},
        {"enemy sniper", {kEnemySniper}, nullptr, nullptr, kBodyDamage, {"EnemySniper.OnDie"},
            true},
        {"standing enemy", {kOnlyStandingEnemy}, nullptr, nullptr, kBodyDamage,
            {"OnlyStandingEnemy.OnDie"}, true},
        {"walking-away gangster", {kGangsterWalkAway}, nullptr, nullptr, kBodyDamage,
            {"GangsterWalkAway.OnDie"}, true},
        {"prisoner", {kPrisonerScript}, nullptr, nullptr, kBodyDamage, {"PrisonerScript.OnDie"},
            true},
        {"prisoner tagged people", {kPrisonerScript}, nullptr, "people", kBodyDamage,
            {"PrisonerScript.OnDie", "CivilianKilled"}, true},
        {"briefcase gangster", {kGangsterWithBriefcase}, nullptr, nullptr, kBodyDamage,
            {"GangsterWithBriefcase.OnDie"}, true},
        {"chip carrier, body hit", {kGangsterOutOfCar}, kIsChipShoot, nullptr, kBodyDamage,
            {"GangsterOutOfCar.OnDie", "chipMissed"}, false},
        {"chip carrier, chip hit", {kGangsterOutOfCar}, kIsChipShoot, nullptr, kZoneKill,
            {"GangsterOutOfCar.OnDie"}, true},
        {"parachutist", {kParachuteEnemyScript}, nullptr, nullptr, kBodyDamage,
            {"ParachuteEnemyScript.OnDie"}, true},
        {"class without a rule", {kManDScript}, nullptr, nullptr, kBodyDamage, {}, true},
        {"no character class", {}, nullptr, nullptr, kBodyDamage, {}, true},
        {"the rules' order, not the object's", {kCriminalScript, kPeopleScript}, nullptr, nullptr,
            kBodyDamage, {"PeopleScript.OnDie", "CivilianKilled"}, false},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Mission for each row keeps the journal and the kill count from carrying over.
        Mission m;
        for (const char* className : c.carries) {
            Behaviour& b = m.carry(className);
            if (c.flag)
                m.setFlag(b, c.flag);
        }
        if (c.tag)
            m.character->setTag(c.tag);
        // The debrief names a bystander by the same rule that fails the mission at his death.
        const bool failsAsInnocent
            = std::find(c.expected.begin(), c.expected.end(), "CivilianKilled") != c.expected.end();
        // Asked before the hit, while the character is alive. The plain prisoner expects no
        // "CivilianKilled", so the answer must be false; with the "people" tag the same class must
        // answer true.
        EXPECT_EQ(m.damage->isBystander(), failsAsInnocent);

        m.damage->ApplyDamage(c.damage, kPush, 120.0f, 0);

        EXPECT_EQ(m.entries, c.expected);
        EXPECT_EQ(m.controller->criminalsKilled, c.counted ? 1 : 0);
    }
}

TEST(DamageManager, AHitThatLeavesHitPointsOnlyTakesThemAndTheDistance)
{
    Mission m;
    m.carry(kCriminalScript);

    // 40 of 100 hit points leaves 60, so no death rule may run: the journal, the kill count and
    // the score all stay empty.
    m.damage->ApplyDamage(40, kPush, 250.0f, 0);

    EXPECT_EQ(m.damage->hp, 60);
    EXPECT_FLOAT_EQ(m.damage->lastShotDistance(), 250.0f);
    EXPECT_TRUE(m.entries.empty());
    EXPECT_EQ(m.controller->criminalsKilled, 0);
    EXPECT_EQ(m.scores->Score, 0);
}

TEST(DamageManager, ADeadCharacterIgnoresLaterHits)
{
    Mission m;
    m.carry(kCriminalScript);
    m.damage->ApplyDamage(kBodyDamage, kPush, 120.0f, 0);
    const int scoreAtDeath = m.scores->Score;

    // Damage, distance and suffix all differ from the first hit, so if any part of it were
    // handled, at least one of the values below would change.
    m.damage->ApplyDamage(kZoneKill, kPush, 600.0f, 2);

    // 100 - 150 from the first hit; the second one must not lower it further.
    EXPECT_EQ(m.damage->hp, -50);
    EXPECT_FLOAT_EQ(m.damage->lastShotDistance(), 120.0f);
    EXPECT_EQ(m.entries, std::vector<std::string> {"CriminalScript.OnDie"});
    EXPECT_EQ(m.controller->criminalsKilled, 1);
    EXPECT_EQ(m.scores->Score, scoreAtDeath);
}

TEST(DamageManager, AKillIsScoredTimesFiveForSuffixTwo)
{
    for (const int suffix : {0, 1, 2}) {
        SCOPED_TRACE(suffix);
        Mission m;
        // The character carries no class here, so this also shows that a death without a character
        // rule is scored.
        m.damage->ApplyDamage(kBodyDamage, kPush, 120.0f, suffix);
        // Score 10 at 120 m: 10 × (12 + 1); the overlay's own rules are ScoreManager's tests.
        EXPECT_EQ(m.scores->Score, suffix == 2 ? 650 : 130);
    }
}

TEST(DamageManager, TheDeadBodyOfTheSuffixReplacesTheCharacterInItsPose)
{
    Mission m;
    // Two bodies, so that suffix 1 has to pick the second one and not simply the first or only
    // one.
    m.giveDeadBodies(2);
    m.character->setPosition({5.0f, 0.0f, 80.0f});
    m.character->setEulerAngles({0.0f, 90.0f, 0.0f});

    m.damage->ApplyDamage(kBodyDamage, kPush, 80.0f, 1);

    SceneObject* body = m.deadBodyCopy("Body1");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(m.deadBodyCopy("Body0"), nullptr);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(body->position(), glm::vec3(5.0f, 0.0f, 80.0f), 1e-4f)));
    EXPECT_FALSE(m.character->activeSelf()) << "deactivated at once";
    // 80 m scores 10 × (8 + 1) = 90, without the factor of five, which belongs to suffix 2.
    EXPECT_EQ(m.scores->Score, 90);

    // Refs turn false when their object is destroyed, which makes the removals below observable;
    // the raw pointers would dangle.
    const Ref<SceneObject> living(m.character);
    const Ref<SceneObject> dead(body);
    // 90 frames are 1.5 s, past the living model's 1 s and short of the dead body's 5 s. The 240
    // further frames below bring the total to 5.5 s.
    m.frames(90);
    EXPECT_FALSE(living) << "the living model goes after 1 s";
    EXPECT_TRUE(dead);
    EXPECT_EQ(m.scores->Score, 90) << "a swapped character is scored once";
    m.frames(240);
    EXPECT_FALSE(dead) << "the dead body goes after 5 s";
}

TEST(DamageManager, TheDeadBodyLiesForItsLifetimeOrForTheMission)
{
    struct Case {
        float lifetime;
        float after;
        bool lying;
    };
    // The 5 s lifetime is checked half a second on either side. Zero and negative lifetimes both
    // mean that the body stays, sampled at 20 s.
    for (const Case c : {Case {5.0f, 4.5f, true}, Case {5.0f, 5.5f, false},
             Case {0.0f, 20.0f, true}, Case {-1.0f, 20.0f, true}}) {
        SCOPED_TRACE(std::to_string(c.lifetime) + " s, after " + std::to_string(c.after) + " s");
        Mission m;
        m.giveDeadBodies(1);
        m.damage->DeadBodyLifetime = c.lifetime;
        m.damage->ApplyDamage(kBodyDamage, kPush, 80.0f, 0);
        const Ref<SceneObject> dead(m.deadBodyCopy("Body0"));
        ASSERT_TRUE(dead);
        // Seconds become frames at 60 per second: 4.5 s is 270 frames and 20 s is 1200.
        m.frames(static_cast<int>(c.after * 60.0f));
        EXPECT_EQ(static_cast<bool>(dead), c.lying);
    }
}

// A scene dresses a character by overriding its parts' colours; its dead body must wear them,
// and only the copy: the template dresses the next character's body.
TEST(DamageManager, TheDeadBodyWearsTheLivingModelsColoursPartByPart)
{
    constexpr Color kJacket {0.85f, 0.08f, 0.08f, 1.0f};
    constexpr Color kBadge {0.1f, 0.2f, 0.9f, 1.0f};
    Mission m;
    m.giveDeadBodies(1);
    // Adds a coloured part below the given parent, for the living model and the template alike, so
    // the two hierarchies can be made to agree or differ by name.
    auto dress = [&](SceneObject& parent, const char* name, Color color) -> SceneObject& {
        SceneObject& part = m.scene().createObject(name, &parent);
        part.addBehaviour<MeshRenderer>().color = color;
        return part;
    };
    // Torso itself has no renderer, so the colour has to be carried down to a nested part. Hat has
    // no namesake in the dead body and must not disturb the copying.
    SceneObject& torso = m.scene().createObject("Torso", m.character);
    dress(torso, "Mesh", kJacket);
    dress(*m.character, "Hat", kBadge);
    SceneObject& body = *m.damage->deadbody[0].get();
    SceneObject& bodyTorso = m.scene().createObject("Torso", &body);
    // White on the template against the jacket's red shows whether the copy was dressed, and
    // further down whether the template was wrongly dressed with it.
    dress(bodyTorso, "Mesh", Color::white());
    dress(bodyTorso, "Badge", kBadge);

    m.damage->ApplyDamage(kBodyDamage, kPush, 80.0f, 0);

    SceneObject* copy = m.deadBodyCopy("Body0");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &body);
    EXPECT_EQ(copy->findPath("Torso/Mesh")->getBehaviour<MeshRenderer>()->color, kJacket);
    EXPECT_EQ(copy->findPath("Torso/Badge")->getBehaviour<MeshRenderer>()->color, kBadge)
        << "a part without a namesake keeps the template's colour";
    EXPECT_EQ(body.findPath("Torso/Mesh")->getBehaviour<MeshRenderer>()->color, Color::white())
        << "the template stays undressed";
}

TEST(DamageManager, CopyTransformsRecursePosesChildrenByName)
{
    Mission m;
    SceneObject& hips = m.scene().createObject("Hips", m.character);
    SceneObject& torso = m.scene().createObject("Torso", &hips);
    // The root is moved as well, because the copying must pose the dead body's root and not only
    // its children.
    m.character->setPosition({1.0f, 2.0f, 3.0f});
    hips.setLocalPosition({0.0f, 0.9f, 0.0f});
    hips.setLocalEulerAngles({10.0f, 0.0f, 0.0f});
    torso.setLocalPosition({0.0f, 0.3f, 0.1f});
    torso.setLocalEulerAngles({0.0f, 30.0f, 5.0f});

    // The dead body's own hierarchy: a namesake chain and a child the living model lacks.
    SceneObject& dead = m.scene().createObject("Dead");
    SceneObject& deadHips = m.scene().createObject("Hips", &dead);
    SceneObject& deadTorso = m.scene().createObject("Torso", &deadHips);
    SceneObject& prop = m.scene().createObject("Prop", &deadHips);
    prop.setLocalPosition({0.5f, 0.0f, 0.0f});
    // Kept as a local offset: the prop's world position moves with the posed hips, and only its
    // place relative to them must stay.
    const glm::vec3 propOffset = prop.localPosition();

    DamageManager::CopyTransformsRecurse(*m.character, dead);

    const std::pair<SceneObject*, SceneObject*> namesakes[]
        = {{m.character, &dead}, {&hips, &deadHips}, {&torso, &deadTorso}};
    for (const auto& [living, posed] : namesakes) {
        SCOPED_TRACE(living->name());
        // Compared in world space, so an error in a parent's pose shows up in the children too.
        EXPECT_TRUE(glm::all(glm::epsilonEqual(posed->position(), living->position(), 1e-4f)));
        // A quaternion and its negative describe the same rotation, hence the absolute value; a
        // result near 1 means that the rotations agree.
        EXPECT_GT(std::abs(glm::dot(posed->rotation(), living->rotation())), 0.9999f);
    }
    EXPECT_TRUE(glm::all(glm::epsilonEqual(prop.localPosition(), propOffset, 1e-6f)))
        << "a child without a namesake keeps the template's pose";
}

TEST(DamageManager, ASuffixWithoutABodyIsSwappedAtRandomNextFrameAndScoredTwice)
{
    Mission m;
    m.giveDeadBodies(2);
    m.carry(kCriminalScript);

    // Two bodies give the indices 0 and 1, so suffix 2 selects none. The kill is still scored at
    // once with the suffix's factor: 130 × 5 = 650.
    m.damage->ApplyDamage(kBodyDamage, kPush, 120.0f, 2);

    EXPECT_TRUE(m.character->activeSelf()) << "no body for suffix 2: nothing swapped yet";
    EXPECT_EQ(m.deadBodyCopy("Body0"), nullptr);
    EXPECT_EQ(m.deadBodyCopy("Body1"), nullptr);
    EXPECT_EQ(m.scores->Score, 650);

    m.frames(1);

    // Comparing the two presence tests for inequality works as an exclusive or, so the test holds
    // whichever body the random choice takes.
    EXPECT_NE(m.deadBodyCopy("Body0") != nullptr, m.deadBodyCopy("Body1") != nullptr)
        << "exactly one body";
    EXPECT_FALSE(m.character->activeSelf());
    EXPECT_EQ(m.scores->Score, 650 + 130) << "scored again, plainly, with the random body";
    EXPECT_EQ(m.controller->criminalsKilled, 1) << "counted once";
    // Further frames must not swap or score again; the total stays at 650 + 130 = 780.
    m.frames(5);
    EXPECT_EQ(m.scores->Score, 780);
}

TEST(DamageManager, ACharacterWithoutDeadBodiesIsScoredOnceAndStaysAsItIs)
{
    Mission m;
    m.carry(kCriminalScript);

    m.damage->ApplyDamage(kBodyDamage, kPush, 120.0f, 0);
    // With no dead bodies there is nothing to swap at random, so 30 frames must not add the second
    // score that a missing suffix brings.
    m.frames(30);

    EXPECT_TRUE(m.character->activeSelf());
    EXPECT_EQ(m.scores->Score, 130);
    EXPECT_EQ(m.controller->criminalsKilled, 1);
}

TEST(DamageManager, WithoutAMissionControllerTheDeathIsHandledAndNotCounted)
{
    Mission m;
    m.carry(kCriminalScript);
    // Retagging hides the controller from the lookup but keeps the object, so its kill count can
    // still be read afterwards.
    m.controller->object().setTag("Untagged");

    m.damage->ApplyDamage(kBodyDamage, kPush, 120.0f, 0);

    EXPECT_EQ(m.entries, std::vector<std::string> {"CriminalScript.OnDie"});
    EXPECT_EQ(m.controller->criminalsKilled, 0);
}

TEST(DamageManager, RulesOfCharactersNotBuiltYetLeaveTheLogQuiet)
{
    // The game's own classes, where most rules name a character nobody registered yet; every
    // rule is tried for a character that carries none of their classes.
    TestWorld w;
    auto& damage = w.scene().createObject("Man").addBehaviour<DamageManager>();
    damage.ApplyDamage(kBodyDamage, kPush, 120.0f, 0);
    // Proves that the character died and the rules were tried; without that, a quiet log would
    // show nothing.
    ASSERT_LE(damage.hp, 0);
    EXPECT_EQ(w.log.lines(), std::vector<std::string> {});
}

} // namespace
