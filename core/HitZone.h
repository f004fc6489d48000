#pragma once

#include "core/DamageManager.h"
#include "core/HitReceiver.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

// A hit zone on a body part's collider: it turns a bullet's hit into damage for the character's
// DamageManager, then plays the hit sound and leaves the impact. The zones differ only in
// their damage rule and their defaults.
class HitZone : public HitReceiver {
public:
    // The dead-body variant if this hit kills (DamageManager::deadbody); 2 also multiplies the
    // kill score.
    int Suffix = 0;
    // Scales the bullet's damage, in the zones whose rule uses it.
    float DamageMult = 1.0f;
    // Found on the root object when the zone starts, unless set in the scene.
    Ref<DamageManager> damageManage;

    void OnHit(const BulletHit& hit) override;

    // The hit points a bullet of this damage takes.
    virtual int damageFor(int bulletDamage) const;

    template <class T>
    static void reflectZone(ClassBuilder<T>& c)
    {
        c.template field<int>("Suffix", &HitZone::Suffix)
            .template field<float>("DamageMult", &HitZone::DamageMult)
            .template field<Ref<DamageManager>>("damageManage", &HitZone::damageManage);
        reflectReceiver(c);
    }

protected:
    HitZone(int suffix, float damageMult)
        : Suffix(suffix)
        , DamageMult(damageMult)
    { }
    HitZone(const HitZone&) = default;

    void onStarted() override;
};

// Torso and limbs.
class Hit_Body : public HitZone {
public:
    static constexpr const char* kClassName = "Hit_Body";
    static void reflect(ClassBuilder<Hit_Body>& c) { reflectZone(c); }

    Hit_Body()
        : HitZone(0, 1.0f)
    { }
};

class Hit_Head : public HitZone {
public:
    static constexpr const char* kClassName = "Hit_Head";
    static void reflect(ClassBuilder<Hit_Head>& c) { reflectZone(c); }

    Hit_Head()
        : HitZone(DamageManager::kHeadSuffix, 3.0f)
    { }
};

// Kills at once, and tells the heart-shot rule that the heart was hit.
class Hit_Heart : public HitZone {
public:
    static constexpr const char* kClassName = "Hit_Heart";
    static void reflect(ClassBuilder<Hit_Heart>& c) { reflectZone(c); }

    Hit_Heart()
        : HitZone(DamageManager::kHeadSuffix, 3.0f)
    { }

    int damageFor(int) const override { return DamageManager::kZoneKillDamage; }
};

// A carried chip case: kills its carrier at once, and tells the chip rule that the chip was hit.
class Hit_Chip : public HitZone {
public:
    static constexpr const char* kClassName = "Hit_Chip";
    static void reflect(ClassBuilder<Hit_Chip>& c) { reflectZone(c); }

    Hit_Chip()
        : HitZone(DamageManager::kHeadSuffix, 3.0f)
    { }

    int damageFor(int) const override { return DamageManager::kZoneKillDamage; }
};
