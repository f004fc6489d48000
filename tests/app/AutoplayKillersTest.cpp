#include "TestWorld.h"

#include "app/Autoplay.h"
#include "characters/killerScript.h"
#include "core/GameController.h"
#include "weapon/Gun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// Three armed killers down an open field from the player: 150 m away side by side, so that
// neither is nearer the view, Slow (9 s of shooting time) on the left and Quick (6 s) on the
// right, and Far (10 s) straight ahead at 300 m.
// `rifle` overrides the bolt rifle's Gun fields.
std::string field(const std::string& rifle)
{
    return R"({"objects": [
      {"name": "Ground", "tag": "ground", "scale": [1000, 1, 1000],
       "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
      {"template": "player", "name": "Player", "children": [{"name": "FPSmain", "children": [
        {"name": "Rifles", "children": [{"name": "BoltRifle", "components": [{"type": "Gun")"
        + rifle + R"(}]}]}]}]},
      {"template": "killer", "name": "Slow", "position": [-2, 0, 150], "rotation": [0, 180, 0],
       "components": [{"type": "killerScript", "ShootingTimer": 9}]},
      {"template": "killer", "name": "Quick", "position": [2, 0, 150], "rotation": [0, 180, 0],
       "components": [{"type": "killerScript", "ShootingTimer": 6}]},
      {"template": "killer", "name": "Far", "position": [0, 0, 300], "rotation": [0, 180, 0]},
      {"template": "mission", "name": "GameController",
       "components": [{"type": "GameController", "criminalsToKill": 3}]},
      {"template": "mission_hud", "name": "Hud"}
    ]})";
}

struct Field {
    explicit Field(const std::string& rifle = "")
    {
        w.loadText(field(rifle));
        w.frames(2);
    }

    killerScript& killer(const char* name)
    {
        return *w.scene().findPath(name)->getBehaviour<killerScript>();
    }
    // One frame of play, the autoplay's touches first.
    void play()
    {
        autoplay.beforeFrame(*w.engine);
        w.frames(1);
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Autoplay autoplay {Autoplay::Mode::Win};
};

TEST(AutoplayKillers, ShootsFirstTheKillerWithTheLeastTimeLeft)
{
    Field f;
    killerScript& slow = f.killer("Slow");
    killerScript& quick = f.killer("Quick");
    f.w.center().PostNotification(nullptr, "OnBulletFire");
    f.w.seconds(0.6f);
    ASSERT_EQ(quick.state, killerScript::STATE_ALERT);
    std::string firstDead;
    for (int i = 0; i < 5 * 60 && firstDead.empty(); ++i) {
        f.play();
        if (slow.state == killerScript::STATE_DIE)
            firstDead = "Slow";
        if (quick.state == killerScript::STATE_DIE)
            firstDead = "Quick";
    }
    EXPECT_EQ(firstDead, "Quick");
}

TEST(AutoplayKillers, ReloadsBeforeTheKillersHearAShot)
{
    // Two rounds, one in the chamber and one behind it, for three killers who have not heard
    // a shot: the rifle would need to be reloaded under their fire.
    Field f {R"(, "Clip": 1, "AmmoIn": 1)"};
    const Gun& rifle
        = *f.w.scene().findPath("Player/FPSmain/Rifles/BoltRifle")->getBehaviour<Gun>();
    Probe& ear = f.w.probe(f.w.scene().createObject("Ear"));
    f.w.center().AddObserver(ear, "OnBulletFire");
    f.w.journal.clear();
    const auto shotsHeard
        = [&] { return std::count(f.w.journal.begin(), f.w.journal.end(), "Ear:OnBulletFire"); };
    long heardAtReload = -1;
    for (int i = 0; i < 10 * 60 && f.killer("Quick").state != killerScript::STATE_DIE; ++i) {
        f.play();
        if (heardAtReload < 0 && rifle.gunState == Gun::Reloading)
            heardAtReload = shotsHeard();
    }
    EXPECT_EQ(heardAtReload, 0) << "the rifle was reloaded before a round was fired";
    EXPECT_EQ(f.killer("Quick").state, killerScript::STATE_DIE) << "and then it played on";
}

// A player who plays alone, one frame at a time, on `scene`, with a probe counting the shots.
struct Play {
    explicit Play(const std::string& scene)
    {
        w.loadText(scene);
        w.frames(2);
        w.center().AddObserver(w.probe(w.scene().createObject("Ear")), "OnBulletFire");
        w.journal.clear();
    }
    long shots() const
    {
        return std::count(w.journal.begin(), w.journal.end(), "Ear:OnBulletFire");
    }
    // Frames of play until `done` or `seconds` have passed.
    template <class Done>
    void playUntil(float seconds, Done done)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !done(); ++i) {
            autoplay.beforeFrame(*w.engine);
            w.frames(1);
        }
    }
    GameController& mission()
    {
        return *w.scene().findWithTag("GameController")->getBehaviour<GameController>();
    }

    TestWorld w {LONGSHOT_SCENES_DIR};
    Autoplay autoplay {Autoplay::Mode::Win};
};

// A guard who dies only by the heart, 200 m down an open field, his back to the player: a shot
// would meet his back, so none is fired until he turns round, and then the first one kills.
TEST(AutoplayKillers, WaitsForTheHeartGuardToFaceItAndKillsHimByTheHeart)
{
    Play p {R"({"objects": [
      {"name": "Ground", "tag": "ground", "scale": [1000, 1, 1000],
       "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
      {"template": "player", "name": "Player"},
      {"template": "heart_guard", "name": "Guard", "position": [0, 0, 200]},
      {"template": "mission", "name": "GameController"},
      {"template": "mission_hud", "name": "Hud"}
    ]})"};
    SceneObject& guard = *p.w.scene().findPath("/Guard");
    p.playUntil(6.0f, [] { return false; });
    EXPECT_EQ(p.shots(), 0) << "no shot at his back";
    guard.setEulerAngles({0, 180, 0});
    p.playUntil(6.0f, [&] { return p.mission().criminalsKilled > 0; });
    EXPECT_EQ(p.mission().criminalsKilled, 1);
    p.w.seconds(0.5f); // the last shot is heard 0.3 s after the pull
    EXPECT_EQ(p.shots(), 1);
}

// From a cabin circling at 8 m/s, 200 m out, a killer standing 6 m off the middle of what it
// circles: his line of sight turns at another rate than the cabin, and the view, carried round
// by the cabin, must lead both. Every shot fired kills.
TEST(AutoplayKillers, FromACirclingCabinEveryShotKills)
{
    Play p {R"({"objects": [
      {"name": "Ground", "tag": "ground", "scale": [1000, 1, 1000],
       "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
      {"name": "Centre", "position": [0, 30, 200]},
      {"name": "Cabin", "position": [0, 30, 0],
       "components": [{"type": "RotateAroundTarget", "target": "/Centre", "speed": 8}],
       "children": [
         {"name": "Floor", "position": [0, -0.1, 0], "scale": [3, 0.2, 3], "components": [{"type": "MeshCollider"}]},
         {"template": "player", "name": "Player"}
       ]},
      {"template": "killer", "name": "Left", "position": [-6, 0, 200], "rotation": [0, 180, 0]},
      {"template": "killer", "name": "Right", "position": [6, 0, 204], "rotation": [0, 180, 0]},
      {"template": "mission", "name": "GameController",
       "components": [{"type": "GameController", "criminalsToKill": 2}]},
      {"template": "mission_hud", "name": "Hud"}
    ]})"};
    p.playUntil(20.0f, [&] { return p.mission().criminalsKilled >= 2; });
    EXPECT_EQ(p.mission().criminalsKilled, 2);
    p.w.seconds(0.5f); // the last shot is heard 0.3 s after the pull
    EXPECT_EQ(p.shots(), 2);
}

} // namespace
