#include "core/DamageManager.h"

#include "core/GameController.h"
#include "core/HitMarker.h"
#include "core/NotificationCenter.h"
#include "core/ScoreManager.h"
#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/BehaviourRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <string_view>

namespace {

constexpr float kLivingModelLifetime = 1.0f;

constexpr bool kCounted = true;
constexpr bool kNotCounted = false;

// What one death means: the character's own death handler runs first, then the notification
// is posted, then the kill is counted. Null names skip their step.
struct Outcome {
    const char* handler;
    const char* notification;
    bool counted;
};

// A row's other outcome, and when it applies instead of the usual one.
struct Exception {
    enum class When {
        Never,
        // The character's bool field `flag` is set and the killing hit was not a zone kill.
        FlagSetAndZoneMissed,
        TaggedPeople,
    };
    When when = When::Never;
    const char* flag = nullptr;
    Outcome outcome {};
};

constexpr Exception zoneMissed(const char* flag, Outcome outcome)
{
    return {Exception::When::FlagSetAndZoneMissed, flag, outcome};
}

constexpr Exception taggedPeople(Outcome outcome)
{
    return {Exception::When::TaggedPeople, nullptr, outcome};
}

// One kind of character, named by its registered class. A row whose class is not registered
// (that character not built yet) never matches.
struct DeathRule {
    const char* className;
    Outcome outcome;
    Exception exception {};
};

// Tried in order; the first class the dead character carries decides.
const DeathRule kDeathRules[] = {
    {"PeopleScript", {"OnDie", "CivilianKilled", kNotCounted}},
    {"Woman", {"OnDie", "CivilianKilled", kNotCounted}},
    {"Hostage", {"HostageDie", "CivilianKilled", kNotCounted}},
    {"GangstersInACar", {"OnHitCar", nullptr, kNotCounted}},
    {"CriminalScript", {"OnDie", nullptr, kCounted}},
    {"GangsterScript", {"OnDie", nullptr, kCounted}},
    {"killerScript", {"OnDie", nullptr, kCounted},
        zoneMissed("isHeartShoot", {nullptr, "heartMissed", kNotCounted})},
    {"EnemySniper", {"OnDie", nullptr, kCounted}},
    {"OnlyStandingEnemy", {"OnDie", nullptr, kCounted}},
    {"GangsterWalkAway", {"OnDie", nullptr, kCounted}},
    {"PrisonerScript", {"OnDie", nullptr, kCounted},
        taggedPeople({"OnDie", "CivilianKilled", kCounted})},
    {"GangsterWithBriefcase", {"OnDie", nullptr, kCounted}},
    {"GangsterOutOfCar", {"OnDie", nullptr, kCounted},
        zoneMissed("isChipShoot", {"OnDie", "chipMissed", kNotCounted})},
    {"ParachuteEnemyScript", {"OnDie", nullptr, kCounted}},
};

// A character that carries none of the classes above.
constexpr Outcome kUnlistedCharacter {nullptr, nullptr, kCounted};

bool boolField(Behaviour& character, const char* name)
{
    const BehaviourClass::Field* f = character.behaviourClass().field(name);
    if (!f || f->kind != BehaviourClass::Kind::Bool || f->list)
        return false;
    return *static_cast<const bool*>(f->address(character));
}

bool applies(const Exception& e, Behaviour& character, int damage)
{
    switch (e.when) {
    case Exception::When::Never:
        return false;
    case Exception::When::FlagSetAndZoneMissed:
        return boolField(character, e.flag) && damage != DamageManager::kZoneKillDamage;
    case Exception::When::TaggedPeople:
        return character.object().compareTag("people");
    }
    return false;
}

// The rule of the first class that `object` carries, or null for a character none names.
const DeathRule* ruleFor(const SceneObject& object, Behaviour*& character)
{
    const BehaviourRegistry& registry = object.scene().registry();
    for (const DeathRule& rule : kDeathRules) {
        const BehaviourClass* cls = registry.find(rule.className);
        character = cls ? object.findBehaviour(*cls) : nullptr;
        if (character)
            return &rule;
    }
    return nullptr;
}

Outcome outcomeOf(const DeathRule* rule, Behaviour* character, int damage)
{
    if (!rule)
        return kUnlistedCharacter;
    return applies(rule->exception, *character, damage) ? rule->exception.outcome : rule->outcome;
}

} // namespace

void DamageManager::reflect(ClassBuilder<DamageManager>& c)
{
    c.field("deadbody", &DamageManager::deadbody)
        .field("hitsound", &DamageManager::hitsound)
        .field("hp", &DamageManager::hp)
        .field("Score", &DamageManager::Score)
        .field("DeadBodyLifetime", &DamageManager::DeadBodyLifetime);
}

void DamageManager::ApplyDamage(int damage, const glm::vec3&, float distance, int suffix)
{
    // A death is handled and counted once: later hits on the dead find hp below 1.
    if (hp < 1)
        return;
    hp -= damage;
    distancedamage = distance;
    const bool killed = hp <= 0;
    if (HitMarker* marker = scene().service<HitMarker>())
        marker->show(killed ? HitMarker::Kind::Kill : HitMarker::Kind::Hit);
    if (!killed)
        return;
    Dead(suffix);
    dispatchDeath(damage);
}

void DamageManager::Dead(int suffix)
{
    if (suffix >= 0 && suffix < static_cast<int>(deadbody.size()))
        if (const SceneObject* body = deadbody[static_cast<size_t>(suffix)].get())
            swapForDeadBody(*body);
    AfterDead(suffix);
}

void DamageManager::swapForDeadBody(const SceneObject& body)
{
    SceneObject& character = object();
    // Beside him, under his parent: a man riding a train leaves his body on its carriage.
    SceneObject& copy
        = scene().instantiate(body, character.position(), character.rotation(), character.parent());
    CopyTransformsRecurse(character, copy);
    CopyColoursRecurse(character, copy);
    if (DeadBodyLifetime > 0.0f)
        copy.destroy(DeadBodyLifetime);
    character.destroy(kLivingModelLifetime);
    // Its handlers are still called below; only its every-frame steps stop.
    character.setActive(false);
}

void DamageManager::CopyTransformsRecurse(const SceneObject& src, SceneObject& dst)
{
    dst.setPosition(src.position());
    dst.setRotation(src.rotation());
    for (size_t i = 0; i < dst.childCount(); ++i) {
        SceneObject& c = dst.child(i);
        if (const SceneObject* namesake = src.findChild(c.name()))
            CopyTransformsRecurse(*namesake, c);
    }
}

void DamageManager::CopyColoursRecurse(const SceneObject& src, SceneObject& dst)
{
    const MeshRenderer* look = src.getBehaviour<MeshRenderer>();
    if (MeshRenderer* dressed = look ? dst.getBehaviour<MeshRenderer>() : nullptr)
        dressed->color = look->color;
    for (size_t i = 0; i < dst.childCount(); ++i) {
        SceneObject& c = dst.child(i);
        if (const SceneObject* namesake = src.findChild(c.name()))
            CopyColoursRecurse(*namesake, c);
    }
}

void DamageManager::AfterDead(int suffix)
{
    const int s = suffix == kHeadSuffix ? Score * kHeadScoreFactor : Score;
    if (ScoreManager* scores = scene().findBehaviour<ScoreManager>())
        scores->AddScore(s, distancedamage);
}

bool DamageManager::isBystander() const
{
    Behaviour* character = nullptr;
    const DeathRule* rule = ruleFor(object(), character);
    // A zone kill, so that a heart or chip rule does not count as the character's own.
    const Outcome outcome = outcomeOf(rule, character, kZoneKillDamage);
    return outcome.notification && std::string_view(outcome.notification) == "CivilianKilled";
}

void DamageManager::dispatchDeath(int damage)
{
    Behaviour* character = nullptr;
    const DeathRule* rule = ruleFor(object(), character);
    const Outcome outcome = outcomeOf(rule, character, damage);
    if (rule && outcome.handler)
        object().callOn(rule->className, outcome.handler);
    if (outcome.notification)
        NotificationCenter::DefaultCenter(scene()).PostNotification(this, outcome.notification);
    if (outcome.counted)
        countKill();
}

void DamageManager::countKill()
{
    SceneObject* holder = scene().findWithTag("GameController");
    if (GameController* controller = holder ? holder->getBehaviour<GameController>() : nullptr)
        controller->criminalsKilled += 1;
}

void DamageManager::onFrame()
{
    // Only with bodies to choose from: a character without any would be scored again every
    // frame, so it is scored once, at its death, and keeps its living model.
    if (hp <= 0 && !deadbody.empty())
        Dead(engine().random().range(0, static_cast<int>(deadbody.size())));
}
