#include "TestWorld.h"

#include "characters/EnemySniper.h"
#include "core/DamageManager.h"
#include "engine/animation/StateAnimator.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/render/ViewCamera.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Writes down, in order, what the sniper tells the mission.
class PlayerKilledListener : public Behaviour {
public:
    static constexpr const char* kClassName = "EnemySniperTestListener";
    static void reflect(ClassBuilder<PlayerKilledListener>& c)
    {
        c.op("OnDiePlayer", &PlayerKilledListener::OnDiePlayer)
            .op("youkilled", &PlayerKilledListener::youkilled);
    }

    std::vector<std::string> heard;

    void OnDiePlayer() { heard.push_back("OnDiePlayer"); }
    void youkilled() { heard.push_back("youkilled"); }
};

// The player on a roof 20 m up looking down +Z, with his view camera and a rifle camera in front
// of it; the sniper on a roof 300 m off, his tone looping, his rifle's muzzle a child of his, and
// the marker with the sound of his shot; the HUD's countdown.
struct Counter {
    explicit Counter(float timeToKill)
    {
        world.registry.add<PlayerKilledListener>();
        Scene& scene = world.scene();
        SceneObject& player = scene.createObject("Player");
        player.setTag("Player");
        player.setPosition({0, 20, 0});
        // The rifle's camera comes first: the marker goes in front of the player's own view.
        SceneObject& weapon = scene.createObject("WeaponCamera", &player);
        weapon.setPosition({0.5f, 19.0f, 3.0f});
        weapon.addBehaviour<ViewCamera>();
        SceneObject& eye = scene.createObject("FPSCamera", &player);
        eye.setPosition({0, 21.6f, 0});
        view = &eye.addBehaviour<ViewCamera>();

        SceneObject& enemy = scene.createObject("Sniper");
        enemy.setPosition({10, 30, 300});
        tone = &enemy.addBehaviour<AudioEmitter>();
        tone->loop = true;
        animator = &enemy.addBehaviour<StateAnimator>();
        damage = &enemy.addBehaviour<DamageManager>();
        muzzle = &scene.createObject("GunTip", &enemy);
        muzzle->setPosition({10, 31.4f, 299});
        marker = &scene.createObject("Marker");
        shot = &marker->addBehaviour<AudioEmitter>();
        shot->clip = SoundClip {"distant shot"};
        countdown = &scene.createObject("Countdown").addBehaviour<UiText>();
        sniper = &enemy.addBehaviour<EnemySniper>();
        sniper->playerPos = marker;
        sniper->myGunTip = muzzle;
        sniper->timeToKill = timeToKill;
        sniper->countdownText = countdown;

        listener = &scene.createObject("Listener").addBehaviour<PlayerKilledListener>();
        world.center().AddObserver(*listener, "OnDiePlayer");
        world.center().AddObserver(*listener, "youkilled");
    }

    // Whole frames of 1/60 s up to `seconds` since the start.
    void until(float seconds)
    {
        world.frames(static_cast<int>(seconds * 60.0f + 0.5f) - framesRun);
        framesRun = static_cast<int>(seconds * 60.0f + 0.5f);
    }

    const std::vector<LineList::Line>& laser() { return world.scene().lines().lines(); }

    TestWorld world;
    ViewCamera* view = nullptr;
    AudioEmitter* tone = nullptr;
    StateAnimator* animator = nullptr;
    DamageManager* damage = nullptr;
    SceneObject* muzzle = nullptr;
    SceneObject* marker = nullptr;
    AudioEmitter* shot = nullptr;
    UiText* countdown = nullptr;
    EnemySniper* sniper = nullptr;
    PlayerKilledListener* listener = nullptr;
    int framesRun = 0;
};

// The whole countdown of a 20 s sniper left alone: his tone rises, his marker searches and then
// closes in, he fires once, and then his laser and countdown are gone.
TEST(EnemySniper, LeftAloneHeClosesInAfterFifteenSecondsAndKillsThePlayerOnceAtTwenty)
{
    Counter c(20.0f);
    struct Moment {
        float seconds;
        float pitch;
        bool closingIn;
        // Null where the seconds left are a whole number, which the frames' sum may pass either
        // way.
        const char* countdown;
        size_t heard;
        bool shotSounds;
    };
    const Moment moments[] = {
        {0.5f, 0.615f, false, "20", 0, false},
        {9.5f, 0.885f, false, "11", 0, false},
        {10.0f, 0.9f, false, nullptr, 0, false},
        {14.95f, 1.0485f, false, "6", 0, false},
        {15.05f, 1.0515f, true, "5", 0, false},
        {19.95f, 1.1985f, true, "1", 0, false},
        {20.05f, 1.2f, true, "", 2, true},
        {25.0f, 1.2f, true, "", 2, false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.seconds);
        c.until(m.seconds);
        EXPECT_NEAR(c.tone->pitch, m.pitch, 0.002f);
        EXPECT_EQ(c.sniper->t > 0.0f, m.closingIn);
        if (m.countdown) {
            EXPECT_EQ(c.countdown->text, m.countdown);
        }
        EXPECT_EQ(c.listener->heard.size(), m.heard);
        EXPECT_EQ(c.laser().size(), m.heard ? 0u : 1u) << "one line a frame while he aims";
        EXPECT_EQ(c.shot->isPlaying(), m.shotSounds);
    }
    EXPECT_EQ(c.listener->heard, (std::vector<std::string> {"OnDiePlayer", "youkilled"}));
    EXPECT_TRUE(c.sniper->isGameOver);
    EXPECT_FALSE(c.tone->loop) << "his tone ends with the shot";
}

// At the end of the five seconds the marker is back where it started, in the middle of the
// player's view on its near plane.
TEST(EnemySniper, HisMarkerStartsInTheMiddleOfThePlayersViewAndEndsThere)
{
    Counter c(20.0f);
    c.until(1.0f / 60.0f);
    const glm::vec3 nearPlane
        = c.view->object().position() + c.view->object().forward() * c.view->nearClip;
    EXPECT_LT(glm::distance(c.sniper->playerPosStart, nearPlane), 0.01f);
    c.until(14.0f);
    EXPECT_GT(glm::distance(c.marker->position(), c.sniper->playerPosStart), 0.0f)
        << "it drifts while he searches";
    EXPECT_LT(glm::distance(c.marker->position(), c.sniper->playerPosStart), 0.05f * 14.0f);
    c.until(19.99f);
    EXPECT_LT(glm::distance(c.marker->position(), c.sniper->playerPosStart), 1e-4f);
    // Turned toward him, so that its drift lies across his line of fire.
    const glm::vec3 toHim = glm::normalize(c.sniper->object().position() - c.marker->position());
    EXPECT_GT(glm::dot(c.marker->forward(), toHim), 0.999f);
}

TEST(EnemySniper, KilledAtNineteenPointNineSecondsHeFiresNothingAndHisLaserGoes)
{
    Counter c(20.0f);
    c.until(19.9f);
    ASSERT_EQ(c.laser().size(), 1u);
    c.damage->ApplyDamage(1000, glm::vec3(0.0f), 300.0f, 2);
    EXPECT_TRUE(c.sniper->isDead);
    EXPECT_TRUE(c.animator->getBool("isDead"));
    c.until(19.95f);
    EXPECT_TRUE(c.laser().empty());
    EXPECT_EQ(c.countdown->text, "");
    c.until(30.0f);
    EXPECT_TRUE(c.listener->heard.empty());
    EXPECT_FALSE(c.sniper->isGameOver);
    EXPECT_TRUE(c.laser().empty());
}

TEST(EnemySniper, WithLessThanFiveSecondsTheMarkerClosesInFromTheFirstFrame)
{
    Counter c(4.0f);
    c.until(1.0f / 60.0f);
    EXPECT_GT(c.sniper->t, 0.0f);
    c.until(4.05f);
    EXPECT_EQ(c.listener->heard.size(), 2u);
}

// The laser runs from where his muzzle was at the start to the marker, wherever his rifle goes.
TEST(EnemySniper, TheLaserStartsAtTheMuzzleOfTheStartAndEndsAtTheMarker)
{
    Counter c(20.0f);
    c.until(1.0f / 60.0f);
    const glm::vec3 start = c.muzzle->position();
    c.muzzle->setPosition(start + glm::vec3(3, 0, 0));
    c.until(8.0f);
    ASSERT_EQ(c.laser().size(), 1u);
    const LineList::Line& line = c.laser().front();
    EXPECT_LT(glm::distance(line.from, start), 1e-4f);
    EXPECT_LT(glm::distance(line.to, c.marker->position()), 1e-4f);
    EXPECT_EQ(line.color, (Color {1, 0, 0, 1}));
    EXPECT_GT(line.width, 0.0f);
    EXPECT_LE(line.width, 2.0f) << "a thin line";
}

// A paused game holds the countdown and draws the same line, once.
TEST(EnemySniper, WhilePausedTheCountdownHoldsAndTheLaserStaysOneLine)
{
    Counter c(20.0f);
    c.until(5.0f);
    const float left = c.sniper->timeToKillTimer;
    c.world.engine->time().setPaused(true);
    c.world.frames(120);
    EXPECT_EQ(c.sniper->timeToKillTimer, left);
    EXPECT_EQ(c.laser().size(), 1u);
}

} // namespace
