/*
 * Hits a zone on a character's chest with a hand-built bullet hit and checks both halves of the
 * response: the hit points taken from the DamageManager on the root, and the sound and impact
 * objects left in the scene. Each test makes its zone through Range::zone, adjusts the public
 * fields, runs one frame so that the zone can find its manager, then calls OnHit directly. No
 * bullet is simulated, so the results depend only on the values in hitOnChest and the zone's
 * fields.
 */
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "core/DamageManager.h"
#include "core/HitZone.h"
#include "engine/audio/AudioEmitter.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <string>

namespace {

// A character 300 m down the range with one zone on its chest, and what a bullet fired from the
// origin along +Z tells the zone when it hits the chest.
struct Range {
    // The zone class by its registered name, as a scene file names it.
    HitZone& zone(const char* className, bool withDamageManager = true)
    {
        // Fills root, chest and, unless told otherwise, damage; the three stay null until this has
        // run, so call it before hitOnChest. With withDamageManager false, damage remains null and
        // must not be dereferenced.
        root = &world.scene().createObject("Character");
        root->setPosition({0.0f, 0.0f, 300.0f});
        if (withDamageManager)
            damage = &root->addBehaviour<DamageManager>();
        // The spine between chest and root makes the zone search further than its direct parent to
        // reach the DamageManager.
        chest = &world.scene().createObject("Chest", &world.scene().createObject("Spine", root));
        chest->setLocalPosition({0.0f, 1.3f, 0.0f});
        // The cast is unchecked and the lookup result is dereferenced at once, so className must
        // be registered and must name a class derived from HitZone.
        auto& z = static_cast<HitZone&>(chest->addBehaviour(*world.registry.find(className)));
        z.Sounds = {SoundClip {"bullet impact"}, SoundClip {"distant shot"}};
        return z;
    }
    BulletHit hitOnChest(int damageOfBullet) const
    {
        BulletHit hit;
        hit.ray.point = chest->position();
        hit.ray.normal = {0.0f, 0.0f, -1.0f};
        hit.ray.object = chest;
        hit.startPoint = {0.0f, 0.0f, 0.0f};
        hit.direction = {0.0f, 0.0f, 1.0f};
        hit.damage = damageOfBullet;
        hit.hitForce = 100;
        return hit;
    }
    SceneObject* hitSound() { return world.scene().findByName("Hit Sound"); }

    TestWorld world;
    SceneObject* root = nullptr;
    SceneObject* chest = nullptr;
    DamageManager* damage = nullptr;
};

// The zone is built on its own, outside any scene, so these are the values set by the class
// itself, before a frame has run or a manager has been looked up.
template <class Zone>
void expectDefaults(int suffix, float damageMult)
{
    SCOPED_TRACE(Zone::kClassName);
    Zone zone;
    EXPECT_EQ(zone.Suffix, suffix);
    EXPECT_FLOAT_EQ(zone.DamageMult, damageMult);
    EXPECT_FALSE(zone.damageManage);
    EXPECT_FLOAT_EQ(zone.ImpactLifeTime, 10.0f);
}

TEST(HitZone, DefaultsOfEachZone)
{
    expectDefaults<Hit_Body>(0, 1.0f);
    expectDefaults<Hit_Head>(2, 3.0f);
    expectDefaults<Hit_Heart>(2, 3.0f);
    expectDefaults<Hit_Chip>(2, 3.0f);
}

// One row: the zone class, its multiplier, the bullet's damage and the expected loss. Fractions
// are dropped, so 35 x 0.5 = 17.5 takes 17. Heart and chip take a flat 10000 whatever the
// multiplier: even 1 x 0.5 does.
struct DamageCase {
    const char* zone;
    float damageMult;
    int bulletDamage;
    int hitPointsTaken;
};

TEST(HitZone, TurnsTheBulletsDamageIntoHitPoints)
{
    const DamageCase cases[] = {
        {"Hit_Body", 1.0f, 50, 50},
        {"Hit_Head", 3.0f, 50, 150},
        {"Hit_Body", 0.5f, 35, 17},
        {"Hit_Head", 0.5f, 35, 17},
        {"Hit_Heart", 3.0f, 50, 10000},
        {"Hit_Chip", 0.5f, 1, 10000},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " x" + std::to_string(c.damageMult) + " of "
            + std::to_string(c.bulletDamage));
        Range r;
        HitZone& zone = r.zone(c.zone);
        zone.DamageMult = c.damageMult;
        // Far more than the largest expected loss, so he survives each case and the difference in
        // hp is the damage in full.
        r.damage->hp = 1000000;
        r.world.frames(1);

        zone.OnHit(r.hitOnChest(c.bulletDamage));

        EXPECT_EQ(1000000 - r.damage->hp, c.hitPointsTaken);
    }
}

TEST(HitZone, PassesTheShotDistanceAndItsSuffixToTheDamageManager)
{
    Range r;
    auto& head = r.zone("Hit_Head");
    // The position in deadbody is what the suffix selects: the head's default suffix is 2, which
    // picks the third entry, "Headshot". The entries hang under the template holder, so finding
    // that name in the scene afterwards shows that a copy was made.
    for (const char* name : {"Body", "Spare", "Headshot"})
        r.damage->deadbody.emplace_back(
            &r.world.scene().createObject(name, &r.world.scene().templateHolder()));
    r.world.frames(1);
    ASSERT_TRUE(head.damageManage.refersTo(r.damage)) << "found on the topmost ancestor";

    head.OnHit(r.hitOnChest(60));

    // The shot starts at the origin and the chest is 300 m out and 1.3 m up, so the distance is
    // the slanted line, not the 300 m along the ground. The damage is 60 x 3 = 180, enough to kill
    // a man with 100.
    EXPECT_NEAR(r.damage->lastShotDistance(), std::sqrt(300.0f * 300.0f + 1.3f * 1.3f), 1e-3f);
    EXPECT_LE(r.damage->hp, 0);
    EXPECT_NE(r.world.scene().findByName("Headshot"), nullptr) << "the dead body of suffix 2";
}

TEST(HitZone, AHeartHitKillsAtOnce)
{
    Range r;
    auto& heart = r.zone("Hit_Heart");
    r.world.frames(1);

    heart.OnHit(r.hitOnChest(1));

    EXPECT_EQ(r.damage->hp, 100 - DamageManager::kZoneKillDamage);
}

TEST(HitZone, PlaysOneOfItsSoundsAtTheHitPointPitchedWithTheTimeScale)
{
    // The pitch follows the time scale but does not drop below 0.5: 0.8 gives 0.8, while 0.2 and a
    // stopped clock both give 0.5.
    const std::pair<float, float> scaleToPitch[]
        = {{1.0f, 1.0f}, {0.8f, 0.8f}, {0.2f, 0.5f}, {0.0f, 0.5f}};
    for (const auto& [timeScale, pitch] : scaleToPitch) {
        SCOPED_TRACE(timeScale);
        Range r;
        auto& body = r.zone("Hit_Body");
        r.world.frames(1);
        r.world.engine->time().setTimeScale(timeScale);

        body.OnHit(r.hitOnChest(60));

        SceneObject* sound = r.hitSound();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(sound->position(), r.chest->position(), 1e-4f)));
        auto* emitter = sound->getBehaviour<AudioEmitter>();
        ASSERT_NE(emitter, nullptr);
        EXPECT_FLOAT_EQ(emitter->pitch, pitch);
        EXPECT_NE(
            std::find(body.Sounds.begin(), body.Sounds.end(), emitter->clip), body.Sounds.end());
        EXPECT_TRUE(emitter->isPlaying());
    }
}

TEST(HitZone, TheHitSoundGoesAfterThreeSecondsAndTheImpactAfterItsLifetime)
{
    Range r;
    auto& body = r.zone("Hit_Body");
    SceneObject& impactTemplate
        = r.world.scene().createObject("Impact", &r.world.scene().templateHolder());
    body.ImpactEffect = &impactTemplate;
    body.ImpactLifeTime = 6.0f;
    r.world.frames(1);

    body.OnHit(r.hitOnChest(60));
    // These references turn false once their object is destroyed, so they can be tested after the
    // lifetimes run out, where a raw pointer would dangle.
    const Ref<SceneObject> sound(r.hitSound());
    const Ref<SceneObject> impact(r.world.scene().findByName("Impact"));
    ASSERT_TRUE(sound);
    ASSERT_TRUE(impact);

    r.world.seconds(2.9f);
    EXPECT_TRUE(sound);
    // 3.1 s have now passed, beyond the sound's 3 s but within the impact's 6 s. The last wait
    // brings the total to 6.1 s.
    r.world.seconds(0.2f);
    EXPECT_FALSE(sound);
    EXPECT_TRUE(impact);
    r.world.seconds(3.0f);
    EXPECT_FALSE(impact);
}

TEST(HitZone, TheImpactFacesAlongTheFlightLeaningDown)
{
    Range r;
    auto& body = r.zone("Hit_Body");
    body.ImpactEffect = &r.world.scene().createObject("Impact", &r.world.scene().templateHolder());
    r.world.frames(1);
    BulletHit hit = r.hitOnChest(60);
    // Turned to +X while the surface normal stays at -Z, so an effect aligned to the normal
    // instead of the flight would fail. The expected facing is the flight direction with 0.2 taken
    // off its height, then normalised.
    hit.direction = {1.0f, 0.0f, 0.0f};

    body.OnHit(hit);

    SceneObject* impact = r.world.scene().findByName("Impact");
    ASSERT_NE(impact, nullptr);
    const glm::vec3 expected = glm::normalize(glm::vec3(1.0f, -0.2f, 0.0f));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(impact->forward(), expected, 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(impact->position(), r.chest->position(), 1e-4f)));
}

TEST(HitZone, SoundAndImpactPlayWhenTheHitDoesNoDamage)
{
    const char* const situations[] = {"already dead", "no damage manager"};
    for (const std::string situation : situations) {
        SCOPED_TRACE(situation);
        Range r;
        const bool dead = situation == "already dead";
        auto& body = r.zone("Hit_Body", dead);
        body.ImpactEffect
            = &r.world.scene().createObject("Impact", &r.world.scene().templateHolder());
        // Set before the first frame, so the man is already dead when the zone is hit; the hit
        // must then leave hp at exactly 0.
        if (dead)
            r.damage->hp = 0;
        r.world.frames(1);

        body.OnHit(r.hitOnChest(60));

        EXPECT_NE(r.hitSound(), nullptr);
        EXPECT_NE(r.world.scene().findByName("Impact"), nullptr);
        if (dead) {
            EXPECT_EQ(r.damage->hp, 0);
        }
    }
}

TEST(HitZone, NoSoundWithoutSounds)
{
    Range r;
    auto& body = r.zone("Hit_Body");
    body.Sounds.clear();
    r.world.frames(1);

    body.OnHit(r.hitOnChest(60));

    EXPECT_EQ(r.hitSound(), nullptr);
    EXPECT_EQ(r.damage->hp, 40);
}

} // namespace
