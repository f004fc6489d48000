/*
 * Builds a player carrying a rifle rack in a small test scene and checks which rifle comes out at
 * the start, how calls reach it and how switching moves along the rack. Most tests go through
 * Rack, whose constructor stores the player's choice, creates the objects and then runs one frame
 * so that the behaviours start. The test then drives the GunHanddle directly and reads the outcome
 * from the rifles, the view controller and the camera. Whatever the rack reads at its start has to
 * be in place before that first frame.
 */
#include "TestWorld.h"

#include "engine/animation/ClipPlayer.h"
#include "engine/render/ViewCamera.h"
#include "weapon/FPSController.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kNone = -1;

// The player with its view controller, the rack, the view camera and three rifles as children
// in rack order. The scene starts when the rig is built, with "gun" stored as given and, unless
// told otherwise, that rifle owned and the view camera on.
struct Rack {
    // Declared first because the references below are created in this world's scene, and members
    // are initialised in declaration order.
    TestWorld w;
    SceneObject& player;
    ViewCamera& camera;
    FPSController& view;
    GunHanddle& rack;
    std::vector<Gun*> rifles;

    explicit Rack(std::optional<int> storedGun = std::nullopt, int count = 3, bool owned = true,
        bool cameraOn = true)
        : player(w.scene().createObject("Player"))
        , camera(w.scene().createObject("FPSCamera", &player).addBehaviour<ViewCamera>())
        , view(player.addBehaviour<FPSController>())
        , rack(player.addBehaviour<GunHanddle>())
    {
        if (storedGun)
            w.store.setInt("gun", *storedGun);
        // A stored 3 sets "gun3" although the rack ends at rifle 2, so such a choice is turned
        // down for its range and not for a missing flag.
        if (storedGun && owned)
            w.store.setInt("gun" + std::to_string(*storedGun), 1);
        camera.fieldOfView = 60.0f;
        camera.setEnabled(cameraOn);
        rack.FPScamera = &camera;
        for (int i = 0; i < count; ++i)
            rifles.push_back(&rifle("Rifle" + std::to_string(i), player));
        w.frames(1);
    }

    Gun& rifle(const std::string& name, SceneObject& under)
    {
        SceneObject& model = w.scene().createObject(name, &under);
        model.addBehaviour<ClipPlayer>().clipSet = "rifle";
        return model.addBehaviour<Gun>();
    }

    // The rifle that is out, or kNone; fails the test when more than one is.
    int activeRifle() const
    {
        int active = kNone;
        for (size_t i = 0; i < rifles.size(); ++i) {
            // A rifle is out only when its own flag and its object agree; a disagreement between
            // the two is a failure in itself.
            const bool out = rifles[i]->Active && rifles[i]->object().activeSelf();
            EXPECT_EQ(rifles[i]->Active, rifles[i]->object().activeSelf()) << "rifle " << i;
            if (out) {
                EXPECT_EQ(active, kNone) << "two rifles out";
                active = static_cast<int>(i);
            }
        }
        return active;
    }

    int heardShots()
    {
        return static_cast<int>(
            std::count(w.journal.begin(), w.journal.end(), "Listener:OnBulletFire"));
    }
    // Has to be called before the shots to be counted: without the probe nothing enters the
    // journal and heardShots() stays at 0.
    void listen()
    {
        Probe& probe = w.probe(w.scene().createObject("Listener"));
        w.center().AddObserver(probe, "OnBulletFire");
    }
};

struct SelectionCase {
    const char* stored;
    std::optional<int> gun;
    bool owned;
    int active;
};

// Matches a part of a line, so callers can give just the beginning of a message.
bool logged(const TestWorld& w, const std::string& text)
{
    return std::any_of(w.log.lines().begin(), w.log.lines().end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Rifle 0 is free, so it needs no owned flag; any other stored choice must name a rifle of the
// rack that was bought, or the player would start the mission unarmed.
TEST(GunHanddle, EquipsTheStoredRifleAndTheFreeOneForAChoiceThatIsNoOwnedRifleOfTheRack)
{
    const SelectionCase cases[]
        = {{"absent", std::nullopt, false, 0}, {"0, no flag", 0, false, 0}, {"1", 1, true, 1},
            {"2", 2, true, 2}, {"2, not owned", 2, false, 0}, {"3, one past the last", 3, true, 0},
            {"7", 7, true, 0}, {"-1", -1, true, 0}, {"1000", 1000, true, 0}};
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(std::string("\"gun\" ") + c.stored);
        Rack r(c.gun, 3, c.owned);
        EXPECT_EQ(r.activeRifle(), c.active);
        EXPECT_TRUE(r.rack.CurrentGun.refersTo(r.rifles[static_cast<size_t>(c.active)]));
        EXPECT_EQ(r.rack.GunIndex, c.active);
        // A choice past the rifles the game has is the store's to report; one the rack lacks
        // or the player never bought is the rack's.
        const bool fellBack = c.gun && *c.gun != c.active;
        const std::string stored = c.gun ? std::to_string(*c.gun) : "";
        // Either reporter will do, but a choice that was honoured must leave neither message: a
        // stored 7 falls back to 0 and is reported, a stored 1 is not.
        EXPECT_EQ(logged(r.w, "GunHanddle: the stored rifle " + stored)
                || logged(r.w, "'gun' holds " + stored),
            fellBack);
    }
}

TEST(GunHanddle, WithoutACurrentRifleEveryForwardedCallDoesNothing)
{
    // With the camera off at the start no rifle is taken out.
    Rack r(0, 3, true, false);
    ASSERT_FALSE(r.rack.CurrentGun);
    // The camera is on again, so the calls below can only be stopped by the missing rifle.
    r.camera.setEnabled(true);
    r.listen();
    r.rack.Shoot();
    r.rack.Reload();
    r.rack.ZoomWithValue(0.5f);
    r.rack.OffsetAdjust({1.0f, 1.0f});
    r.rack.HoldBreath(0);
    // Long enough for a delayed announcement to show up, should a pull have got through.
    r.w.seconds(1.0f);

    EXPECT_EQ(r.heardShots(), 0);
    EXPECT_FLOAT_EQ(r.view.breathHolderValtarget, 1.0f);
    for (const Gun* gun : r.rifles) {
        EXPECT_EQ(gun->gunState, Gun::Ready);
        EXPECT_FLOAT_EQ(gun->ZoomValue, 0.1f);
        EXPECT_EQ(gun->Offset, glm::vec2(0.0f));
    }
}

TEST(GunHanddle, ForwardsEachCallToTheCurrentRifleOnly)
{
    // The middle rifle, so that a call sent to the first or the last of the rack would be noticed.
    Rack r(1);
    r.listen();
    r.w.seconds(0.5f);
    Gun& current = *r.rifles[1];

    r.rack.ZoomWithValue(0.25f);
    r.rack.OffsetAdjust({2.0f, -1.0f});
    r.rack.HoldBreath(0);
    EXPECT_FLOAT_EQ(current.ZoomValue, 0.25f);
    EXPECT_EQ(current.Offset, glm::vec2(2.0f, -1.0f));
    EXPECT_FLOAT_EQ(r.view.breathHolderValtarget, 0.0f);

    // The reload request empties the rifle within the call itself; no frame runs before the
    // checks.
    r.rack.Reload();
    EXPECT_EQ(current.gunState, Gun::ReloadRequested);
    EXPECT_EQ(current.Clip, 0);
    EXPECT_EQ(current.AmmoIn, 0);
    r.rack.Shoot();
    r.w.seconds(0.5f);
    EXPECT_EQ(r.heardShots(), 1) << "a refused pull is still heard";

    for (const Gun* other : {r.rifles[0], r.rifles[2]}) {
        EXPECT_FLOAT_EQ(other->ZoomValue, 0.1f);
        EXPECT_EQ(other->Offset, glm::vec2(0.0f));
        EXPECT_EQ(other->Clip, 30);
    }
}

struct CycleCase {
    int from;
    int to;
};

TEST(GunHanddle, SwitchingToTheNextRifleWrapsRoundTheRack)
{
    // The last pair is the wrap: after index 2 of three rifles comes 0.
    const CycleCase cases[] = {{0, 1}, {1, 2}, {2, 0}};
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Only the starting rifle gets an owned flag, yet the switch reaches its neighbour:
        // ownership decides about the stored choice, not about cycling.
        Rack r(c.from);
        r.rack.SwitchGun();
        EXPECT_EQ(r.activeRifle(), c.to);
        EXPECT_EQ(r.rack.GunIndex, c.to);
    }
}

TEST(GunHanddle, AfterASwitchOutsideTheRackTheNextRifleIsInTheRack)
{
    Rack r(0);
    // An index outside the rack still puts the current rifle away. GunIndex stays at 0, so the
    // next plain switch goes to 0 + 1 = 1.
    r.rack.SwitchGun(7);
    ASSERT_EQ(r.activeRifle(), kNone);
    EXPECT_EQ(r.rack.GunIndex, 0) << "the index still names a place in the rack";
    r.rack.SwitchGun();
    EXPECT_EQ(r.activeRifle(), 1);
}

TEST(GunHanddle, AnEmptyRackSwitchesToNothing)
{
    // With no rifles there is no place to wrap to, so both forms of the call must leave the index
    // at 0.
    Rack r(std::nullopt, 0);
    r.rack.SwitchGun();
    r.rack.SwitchGun(0);
    EXPECT_FALSE(r.rack.CurrentGun);
    EXPECT_EQ(r.rack.GunIndex, 0);
}

TEST(GunHanddle, WithTheViewCameraOffSwitchingChangesNothing)
{
    Rack r(0);
    // Turned off only after the start, so rifle 0 is already out and has to stay out.
    r.camera.setEnabled(false);
    r.rack.SwitchGun(2);
    r.rack.SwitchGun();
    EXPECT_EQ(r.activeRifle(), 0);
    EXPECT_EQ(r.rack.GunIndex, 0);
}

TEST(GunHanddle, WithoutAViewCameraNoRifleIsTakenOut)
{
    // Set up by hand because Rack always assigns a camera.
    TestWorld w;
    SceneObject& player = w.scene().createObject("Player");
    GunHanddle& rack = player.addBehaviour<GunHanddle>();
    Gun& gun = w.scene().createObject("Rifle", &player).addBehaviour<Gun>();
    w.frames(1);
    rack.SwitchGun(0);
    EXPECT_FALSE(rack.CurrentGun);
    EXPECT_FALSE(gun.NormalCamera);
}

TEST(GunHanddle, HandsEveryRifleTheCameraAndGivesItsFieldOfViewBackOnASwitch)
{
    Rack r(0);
    for (const Gun* gun : r.rifles) {
        EXPECT_TRUE(gun->NormalCamera.refersTo(&r.camera));
        EXPECT_FLOAT_EQ(gun->fovTemp, 60.0f);
    }
    r.rack.ZoomWithValue(0.0f);
    // The zoom reaches the camera in the rifle's frame update, not in the call that sets it.
    r.w.frames(1);
    ASSERT_FLOAT_EQ(r.camera.fieldOfView, 1.0f);

    r.rack.SwitchGun(1);
    // Checked before another frame runs, since the new rifle's own zoom value would then change
    // the field of view again.
    EXPECT_FLOAT_EQ(r.camera.fieldOfView, 60.0f);
    EXPECT_FALSE(r.rifles[0]->Zooming);
}

TEST(GunHanddle, CollectsTheRiflesOfItsActiveDescendantsInHierarchyOrder)
{
    TestWorld w;
    SceneObject& player = w.scene().createObject("Player");
    ViewCamera& camera = w.scene().createObject("FPSCamera", &player).addBehaviour<ViewCamera>();
    GunHanddle& rack = player.addBehaviour<GunHanddle>();
    rack.FPScamera = &camera;
    SceneObject& pivot = w.scene().createObject("FPSmain", &player);
    // First sits one level deeper than Second but under an earlier child. A depth-first walk gives
    // First, Second; going level by level would swap them.
    Gun& first = w.scene().createObject("First", &pivot).addBehaviour<Gun>();
    SceneObject& stowed = w.scene().createObject("Stowed", &player);
    stowed.addBehaviour<Gun>();
    stowed.setActive(false);
    Gun& second = w.scene().createObject("Second", &player).addBehaviour<Gun>();
    w.frames(1);

    ASSERT_EQ(rack.Guns.size(), 2u);
    EXPECT_TRUE(rack.Guns[0].refersTo(&first));
    EXPECT_TRUE(rack.Guns[1].refersTo(&second));
}

} // namespace
