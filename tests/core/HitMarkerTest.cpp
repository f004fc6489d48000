/*
 * Shoots a man with hits of chosen damage and reads the last frame's overlay to pin when the hit
 * marker shows, in which tint and for how long. Each test builds its own Range, shoots, lets time
 * pass, then asks marker() and killPopUp(), which search the drawn pictures and labels.
 */
#include "TestWorld.h"

#include "core/DamageManager.h"
#include "core/HitMarker.h"
#include "core/ScoreManager.h"
#include "engine/ui/Overlay.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// A rig with the marker, the score overlay and a man with the default 100 hit points.
struct Range {
    Range()
    {
        w.scene().createObject("Player").addBehaviour<HitMarker>();
        w.scene().createObject("Score").addBehaviour<ScoreManager>();
        man = &w.scene().createObject("Man").addBehaviour<DamageManager>();
        w.frames(1);
    }

    void shoot(int damage) { man->ApplyDamage(damage, {0, 0, 100}, 300.0f, 0); }

    // The marker's tint on the last frame's overlay, or none when it was not drawn.
    std::optional<Color> marker() const
    {
        for (const Overlay::Picture& p : w.engine->overlay().pictures())
            if (p.image.name == "hit_marker")
                return p.tint;
        return std::nullopt;
    }

    bool killPopUp() const
    {
        for (const Overlay::Label& l : w.engine->overlay().labels())
            if (l.text.find(" M.\n+") != std::string::npos)
                return true;
        return false;
    }

    TestWorld w;
    DamageManager* man = nullptr;
};

// Of 100 hit points, 40 damage leaves 60 and 150 kills. At time scale 0.1 half a real second is
// only 0.05 s of game time, so a marker timed on game time would fail the last check.
TEST(HitMarker, MarksAHitWhiteAndAKillRedForHalfARealSecond)
{
    struct Case {
        const char* what;
        int damage;
        float timeScale;
        Color tint;
        bool popUp;
    };
    const Case cases[] = {
        {"a body hit he lives through", 40, 1.0f, HitMarker::kHitTint, false},
        {"a kill", 150, 1.0f, HitMarker::kKillTint, true},
        {"a kill in bullet time", 150, 0.1f, HitMarker::kKillTint, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Range r;
        r.w.engine->time().setTimeScale(c.timeScale);
        EXPECT_FALSE(r.marker()) << "nothing before the shot";

        r.shoot(c.damage);
        r.w.frames(1);

        ASSERT_TRUE(r.marker());
        EXPECT_EQ(*r.marker(), c.tint);
        EXPECT_EQ(r.killPopUp(), c.popUp);
        r.w.seconds(0.4f);
        EXPECT_TRUE(r.marker()) << "still up after 0.4 s";
        r.w.seconds(0.1f);
        EXPECT_FALSE(r.marker()) << "gone after 0.5 s of real time";
    }
}

TEST(HitMarker, AHitOnTheDeadMarksNothing)
{
    Range r;
    r.shoot(150);
    // A full second outlasts the kill's own marker, so a marker seen later could only come from
    // the second shot.
    r.w.seconds(1.0f);
    ASSERT_FALSE(r.marker());

    r.shoot(40);
    r.w.frames(1);

    EXPECT_FALSE(r.marker());
}

TEST(HitMarker, ASecondHitRestartsItInItsOwnColour)
{
    Range r;
    r.shoot(40);
    r.w.seconds(0.4f);
    // 40 + 80 = 120 exceeds 100, so this shot kills. The check comes 0.7 s after the first hit,
    // when an unrestarted marker would be gone.
    r.shoot(80);
    r.w.seconds(0.3f);

    ASSERT_TRUE(r.marker());
    EXPECT_EQ(*r.marker(), HitMarker::kKillTint);
}

} // namespace
