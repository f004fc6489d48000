/*
 * Drives the menu's shop as a player would, by clicking buttons found through their scene paths,
 * then compares what the screen shows with what the key-value store holds and with the rifle the
 * mission scene takes out. Tests on the fixture write their keys first and call openShop() after,
 * so that the freshly loaded scene starts from those values. The kill test shops in a separate
 * process on a store file, and the parent checks that coins and goods still balance once that
 * process is gone. The last two tests build an UpgradePanel in code with parts left out.
 */
#include "KillTrial.h"
#include "TestWorld.h"
#include <gtest/gtest.h>

#include "app/GameRegistry.h"

#include "core/LabelText.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "frontend/SniperSelectPanel.h"
#include "frontend/UpgradePanel.h"
#include "weapon/Gun.h"
#include "weapon/GunHanddle.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The shipped menu with its shop open, driven through the buttons of the scene.
struct ShippedShop : ::testing::Test {
    static constexpr const char* kFrame = "/Menu/UpgradePanel/Frame/";

    // Returns void because the ASSERT macros need it. It reloads scene 1 on each call, so a test
    // can call it once per case in a loop, provided the store is set up beforehand.
    void openShop()
    {
        LabelText::onStart(*w.engine) = true;
        w.engine->loadScene(1);
        ASSERT_EQ(w.scene().index(), 1) << (w.log.lines().empty() ? "" : w.log.lines().back());
        w.frames(1);
        ASSERT_TRUE(click("/Menu/MainPanel/UpgradesButton"));
        ASSERT_TRUE(shown("/Menu/UpgradePanel"));
    }
    SceneObject& at(const std::string& path)
    {
        SceneObject* o = w.scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Takes a path relative to kFrame, as tap() and text() do; at(), click() and shown() take the
    // full path from the scene root.
    SceneObject& inFrame(const std::string& path) { return at(kFrame + path); }
    bool click(const std::string& path)
    {
        const bool clicked = at(path).getBehaviour<UiButton>()->click();
        // The frame runs after the press, so checks that follow a click see the scene one frame
        // later. The click result is kept from before that frame.
        w.frames(1);
        return clicked;
    }
    bool tap(const std::string& inFramePath) { return click(kFrame + inFramePath); }
    std::string text(const std::string& inFramePath)
    {
        return inFrame(inFramePath).getBehaviour<UiText>()->text;
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    // Counts the slots whose first child, the mark, is active in the hierarchy, so callers open
    // the page that holds the container first. Each slot in the container needs at least one
    // child.
    int filledSlots(const std::string& container)
    {
        SceneObject& slots = inFrame(container);
        int filled = 0;
        for (size_t i = 0; i < slots.childCount(); ++i)
            filled += slots.child(i).child(0).activeInHierarchy() ? 1 : 0;
        return filled;
    }
    // The default of -1 keeps a missing key apart from a stored 0, so a comparison with a real
    // balance or level fails if nothing was written.
    int stored(const char* key) { return w.store.getInt(key, -1); }
    bool logged(const std::string& text)
    {
        // Searches every line the log holds, including those from earlier cases of the same test,
        // so the text must be specific to the case being checked.
        return std::any_of(w.log.lines().begin(), w.log.lines().end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    std::string riflePicture()
    {
        return inFrame("RiflePage/RiflePicture").getBehaviour<UiImage>()->picture.name;
    }
    // The rifle the rack took out when the mission started, or -1 for none.
    int rackRifle()
    {
        const GunHanddle* rack = w.scene().findBehaviour<GunHanddle>();
        EXPECT_NE(rack, nullptr);
        // EXPECT_NE does not stop the function, so the loop condition tests the pointer again and
        // a missing rack ends in -1.
        for (size_t i = 0; rack && i < rack->Guns.size(); ++i)
            if (rack->CurrentGun && rack->CurrentGun.refersTo(rack->Guns[i].get()))
                return static_cast<int>(i);
        return -1;
    }

    // Each test gets its own fixture and so its own world, but the cases looped over inside one
    // test share this store. That is why the loops reset the keys an earlier case may have
    // changed.
    TestWorld w {LONGSHOT_SCENES_DIR};
};

// One row per upgrade tab. The paths are relative to kFrame, levelKey is the store key of the
// level, and addsBreath marks the row whose purchase must also write BreathTimer.
struct UpgradeCase {
    const char* tab;
    const char* page;
    const char* slots;
    const char* price;
    const char* levelKey;
    bool addsBreath;
};

const UpgradeCase kUpgrades[] = {
    {"BreathTab", "BreathPage", "BreathPage/BreathLevels", "BreathPage/BreathPrice", "breath",
        true},
    {"StabilityTab", "StabilityPage", "StabilityPage/StabilityLevels",
        "StabilityPage/StabilityPrice", "stability", false},
    {"EnergyTab", "EnergyPage", "EnergyPage/EnergyLevels", "EnergyPage/EnergyPrice", "energy",
        false},
};

// With 600 coins at level 1: the first purchase costs 300 and the second, at 600, is refused
// without a write. The breath time moves with the breath level only.
TEST_F(ShippedShop, EachUpgradeSellsTheNextLevelAndRefusesWhatThePlayerCannotPay)
{
    for (const UpgradeCase& c : kUpgrades) {
        SCOPED_TRACE(c.levelKey);
        w.store.setInt("coins", 600);
        // All three levels go back to 1, because the previous round raised one of them and the
        // check near the end expects the other two untouched.
        for (const UpgradeCase& other : kUpgrades)
            w.store.setInt(other.levelKey, 1);
        // Removing the key lets the rounds for stability and energy prove that their purchases
        // never create it.
        w.store.deleteKey("BreathTimer");
        openShop();
        ASSERT_TRUE(tap(c.tab));
        for (const UpgradeCase& other : kUpgrades) {
            // Comparing addresses identifies the row itself, which works because both loops refer
            // to elements of the same array. Exactly the page of the tapped tab may be visible.
            EXPECT_EQ(shown(kFrame + std::string(other.page)), &other == &c) << other.page;
        }
        EXPECT_FALSE(shown(kFrame + std::string("RiflePage")));
        const std::string page = std::string(c.page) + "/";
        const std::string slots = c.slots;
        const std::string price = c.price;
        EXPECT_EQ(text(price), "300");
        EXPECT_EQ(filledSlots(slots), 1);
        EXPECT_EQ(text("Wallet"), "600");

        ASSERT_TRUE(tap(page + "BuyButton"));
        EXPECT_EQ(stored("coins"), 300);
        EXPECT_EQ(stored(c.levelKey), 2);
        if (c.addsBreath) {
            // Level 2 gives 10 + 5 * (2 - 1) = 15, the same rule the kill test checks for higher
            // levels.
            EXPECT_EQ(w.store.getFloat("BreathTimer", -1.0f), 15.0f);
        } else {
            EXPECT_FALSE(w.store.hasKey("BreathTimer"));
        }
        EXPECT_EQ(filledSlots(slots), 2);
        EXPECT_EQ(text("Wallet"), "300");
        EXPECT_EQ(text(price), "300") << "the price changes when the page is shown again";
        EXPECT_FALSE(shown("/Menu/ErrorPanel"));

        // The label still says 300 and the wallet holds 300, yet this purchase must fail: the
        // price comes from the stored level, now 2, so it is 2 * 300 = 600.
        ASSERT_TRUE(tap(page + "BuyButton"));
        EXPECT_TRUE(shown("/Menu/ErrorPanel"));
        EXPECT_EQ(stored("coins"), 300);
        EXPECT_EQ(stored(c.levelKey), 2);
        EXPECT_EQ(w.store.hasKey("BreathTimer"), c.addsBreath);
        if (c.addsBreath) {
            EXPECT_EQ(w.store.getFloat("BreathTimer", -1.0f), 15.0f);
        }
        EXPECT_EQ(filledSlots(slots), 2);
        for (const UpgradeCase& other : kUpgrades)
            if (&other != &c) {
                EXPECT_EQ(stored(other.levelKey), 1) << other.levelKey;
            }

        ASSERT_TRUE(click("/Menu/ErrorPanel/Frame/OkButton"));
        // Tapping the tab shows the page again, which refreshes the price label from 300 to the
        // 600 of level 2.
        ASSERT_TRUE(tap(c.tab));
        EXPECT_EQ(text(price), "600");
    }
}

TEST_F(ShippedShop, ThePanelOpensOnTheBreathPageWithTheStoredLevelsAndCoins)
{
    w.store.setInt("breath", 4);
    // The price follows the level without a cap, 12 * 300 = 3600, while the row of marks ends at
    // ten. The coins key is left unset on purpose to see the default wallet.
    w.store.setInt("energy", 12);
    openShop();
    EXPECT_TRUE(shown(kFrame + std::string("BreathPage")));
    EXPECT_EQ(text("BreathPage/BreathPrice"), "1200");
    EXPECT_EQ(filledSlots("BreathPage/BreathLevels"), 4);
    EXPECT_EQ(text("Wallet"), "100") << "a missing wallet reads as the menu's 100 coins";
    ASSERT_TRUE(tap("EnergyTab"));
    EXPECT_EQ(text("EnergyPage/EnergyPrice"), "3600");
    EXPECT_EQ(filledSlots("EnergyPage/EnergyLevels"), 10) << "past the last slot all are filled";
}

struct RiflePurchase {
    int coins;
    bool bought;
};

TEST_F(ShippedShop, BuyingTheSecondRifleEquipsItOrOpensTheErrorPanel)
{
    // The cases sit around the price of 2000: more than enough leaves 500, the exact amount leaves
    // 0, and one coin short is refused and leaves 1999.
    const RiflePurchase cases[] = {{2500, true}, {2000, true}, {1999, false}};
    for (const RiflePurchase& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        w.store.setInt("coins", c.coins);
        // A successful case leaves both keys set, and an already owned rifle would not offer BUY,
        // so each case starts without them.
        w.store.deleteKey("gun1");
        w.store.deleteKey("gun");
        openShop();
        ASSERT_TRUE(tap("RiflesTab"));
        ASSERT_TRUE(tap("RiflePage/NextButton"));
        ASSERT_EQ(text("RiflePage/EquipButton/Label"), "BUY");
        ASSERT_TRUE(tap("RiflePage/EquipButton"));

        const int left = c.bought ? c.coins - 2000 : c.coins;
        EXPECT_EQ(shown("/Menu/ErrorPanel"), !c.bought);
        EXPECT_EQ(stored("coins"), left);
        // The default of 0 accepts a refused purchase whether the key is absent or holds 0.
        EXPECT_EQ(w.store.getInt("gun1", 0), c.bought ? 1 : 0);
        EXPECT_EQ(w.store.getInt("gun", 0), c.bought ? 1 : 0);
        EXPECT_EQ(text("Wallet"), std::to_string(left));
        const UiText& label = *inFrame("RiflePage/EquipButton/Label").getBehaviour<UiText>();
        EXPECT_EQ(label.text, c.bought ? "EQUIPED" : "BUY");
        if (c.bought) {
            EXPECT_EQ(label.color.r, 0.8f);
        }
        EXPECT_TRUE(shown(kFrame + std::string("RiflePage/RiflePrice")))
            << "the price stays until the player browses";
        EXPECT_EQ(text("RiflePage/RiflePrice"), "2000");
    }
}

// A button to press and what the page must show afterwards. A null button checks the page as the
// tab opened it.
struct BrowseStep {
    const char* button;
    int rifle;
    const char* picture;
    const char* label;
    const char* price; // null: the price and its coin are hidden
};

// A fresh install owns only the free rifle; browsing wraps round the three both ways.
TEST_F(ShippedShop, BrowsingWrapsRoundTheThreeRifles)
{
    openShop();
    ASSERT_TRUE(tap("RiflesTab"));
    // With a default of 0, this passes only if opening the shop and its rifle page has written the
    // free rifle's ownership to the store.
    EXPECT_EQ(w.store.getInt("gun0", 0), 1);
    // Each step continues from the rifle the previous one left, so the order matters: 0, 1, 2,
    // then forward past the end to 0, back past the start to 2, and back to 1.
    const BrowseStep steps[] = {
        {nullptr, 0, "rifle_bolt", "EQUIPED", nullptr},
        {"NextButton", 1, "rifle_semi", "BUY", "2000"},
        {"NextButton", 2, "rifle_heavy", "BUY", "4000"},
        {"NextButton", 0, "rifle_bolt", "EQUIPED", nullptr},
        {"PreviousButton", 2, "rifle_heavy", "BUY", "4000"},
        {"PreviousButton", 1, "rifle_semi", "BUY", "2000"},
    };
    const char* names[]
        = {"Bolt-action rifle", "Semi-automatic marksman rifle", "Heavy anti-materiel rifle"};
    for (const BrowseStep& step : steps) {
        SCOPED_TRACE(
            std::string(step.button ? step.button : "shown") + " to " + std::to_string(step.rifle));
        if (step.button) {
            ASSERT_TRUE(tap(std::string("RiflePage/") + step.button));
        }
        EXPECT_EQ(riflePicture(), step.picture);
        EXPECT_EQ(text("RiflePage/RifleName"), names[step.rifle]);
        EXPECT_NE(text("RiflePage/RifleFacts").find("Damage"), std::string::npos);
        EXPECT_EQ(text("RiflePage/EquipButton/Label"), step.label);
        EXPECT_EQ(shown(kFrame + std::string("RiflePage/RiflePrice")), step.price != nullptr);
        EXPECT_EQ(shown(kFrame + std::string("RiflePage/PriceCoin")), step.price != nullptr);
        if (step.price) {
            EXPECT_EQ(text("RiflePage/RiflePrice"), step.price);
        }
    }
}

struct BadChoice {
    const char* what;
    int gun;
    bool owned;
};

// Only a damaged or edited store holds these; the page and the rack both fall back to the free
// rifle rather than showing nothing or sending the player out unarmed.
TEST_F(ShippedShop, AStoredRifleThatIsNotOfferedOrNotOwnedFallsBackToTheFreeOne)
{
    const BadChoice cases[]
        = {{"past the rack", 7, true}, {"below 0", -1, true}, {"not owned", 2, false}};
    for (const BadChoice& c : cases) {
        SCOPED_TRACE(c.what);
        w.store.setInt("gun", c.gun);
        // The flag goes to gun2, the ownership key that belongs to the third case, where rifle 2
        // exists but has not been bought.
        w.store.setInt("gun2", c.owned ? 1 : 0);
        openShop();
        ASSERT_TRUE(tap("RiflesTab"));
        EXPECT_EQ(riflePicture(), "rifle_bolt");
        EXPECT_EQ(text("RiflePage/EquipButton/Label"), "EQUIPED");
        EXPECT_EQ(inFrame("RiflePage").getBehaviour<SniperSelectPanel>()->gunEquiped, 0);

        // Loading the mission directly leaves the bad value in place as the rack's input, so the
        // rack's own fallback is tested apart from the page's.
        w.engine->loadScene(2);
        ASSERT_EQ(w.scene().index(), 2);
        w.frames(2);
        EXPECT_EQ(rackRifle(), 0);
        // This local hides the fixture's stored() for the rest of the loop body. Putting the
        // number in the searched text ties the message to this case; either of the two wordings
        // will do.
        const std::string stored = std::to_string(c.gun);
        EXPECT_TRUE(
            logged("GunHanddle: the stored rifle " + stored) || logged("'gun' holds " + stored));
    }
}

// The whole way: buy in the shop, start the mission from the briefing, and find the rifle in
// the player's hands.
TEST_F(ShippedShop, TheRifleBoughtInTheMenuIsTheOneInTheNextMission)
{
    w.store.setInt("coins", 5000);
    openShop();
    ASSERT_TRUE(tap("RiflesTab"));
    // Two steps from rifle 0 reach rifle 2, which costs 4000 of the 5000 coins.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tap("RiflePage/NextButton"));
    }
    ASSERT_TRUE(tap("RiflePage/EquipButton"));
    ASSERT_EQ(stored("gun"), 2);
    ASSERT_TRUE(tap("CloseButton"));
    ASSERT_TRUE(click("/Menu/MainPanel/PlayButton"));
    ASSERT_TRUE(click("/Menu/MissionPanel/Frame/StartButton"));
    ASSERT_EQ(w.scene().index(), 2);
    w.frames(2);
    EXPECT_EQ(rackRifle(), 2);
    // The index alone would not show that shop and rack list the rifles in the same order, so the
    // name of the object in hand is checked as well.
    EXPECT_EQ(w.scene().findBehaviour<GunHanddle>()->CurrentGun->object().name(), "HeavyRifle");
}

// Enough for the whole run: 198 upgrade purchases take each of the three levels to 67, costing 150
// * 67 * 66 = 663,300 apiece, and the rifles add 6,000. That is under two million, so no purchase
// fails for lack of coins.
constexpr int kStartingCoins = 10'000'000;
constexpr int kPurchases = 200;

// Spends through the shipped menu's buttons in a process of its own, on a store file: the two
// rifles first, then the three upgrades in turn. Reports each purchase once its button returned.
void shopAway(const std::string& storePath, const KillTrial::Report& report)
{
    Log log;
    log.setEcho(false);
    // The store keeps a pointer to the log, and the engine is given both, so they are declared in
    // this order and destroyed in reverse.
    KeyValueStore store(storePath, &log);
    BehaviourRegistry registry;
    registerAllBehaviours(registry);
    Engine engine(registry, store, log, Engine::Settings {LONGSHOT_SCENES_DIR, 7});
    engine.loadScene(1);
    engine.runFrame(1.0f / 60.0f);
    const auto click = [&](const std::string& path) {
        SceneObject* button = engine.scene()->findPath(path);
        // A tap runs its calls at once; no frame is needed between taps.
        if (!button || !button->getBehaviour<UiButton>()->click())
            _exit(5);
    };
    const std::string frame = "/Menu/UpgradePanel/Frame/";
    const char* pages[] = {"Breath", "Stability", "Energy"};
    click("/Menu/MainPanel/UpgradesButton");
    for (int bought = 1; bought <= kPurchases; ++bought) {
        if (bought <= 2) {
            click(frame + "RiflesTab");
            for (int i = 0; i < bought; ++i)
                click(frame + "RiflePage/NextButton");
            click(frame + "RiflePage/EquipButton");
        } else {
            // Purchases 3, 4 and 5 give remainders 0, 1 and 2, so the turns start with Breath and
            // then repeat.
            const std::string page = pages[bought % 3];
            click(frame + page + "Tab");
            click(frame + page + "Page/BuyButton");
        }
        // Reporting only after the click has returned means that a reported number stands for a
        // finished purchase, so a later kill can interrupt only the ones after it.
        report(bought);
    }
}

// What the goods held cost: every level above 1 of the three upgrades and the rifles owned.
int priceOfGoods(const KeyValueStore& store)
{
    int spent = 0;
    for (const char* upgrade : {"breath", "stability", "energy"}) {
        const int level = store.getInt(upgrade, 1);
        // Going from level k to k + 1 costs k times the price per level, so the sum is price *
        // level * (level - 1) / 2. At 300 per level, level 3 gives 150 * 3 * 2 = 900, which is 300
        // + 600. Halving first is exact because the price is even.
        spent += UpgradePanel::kPricePerLevel / 2 * level * (level - 1);
    }
    for (int rifle : {1, 2})
        spent += store.getInt("gun" + std::to_string(rifle), 0) * SniperSelectPanel::priceOf(rifle);
    return spent;
}

// The kill lands after a random number of acknowledged purchases and a random wait, usually in
// the middle of the next one; whatever it interrupts, the coins spent pay for the goods held.
TEST(Shop, AKillDuringShoppingNeverTakesCoinsWithoutTheGoods)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("longshot-shop-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The fixed seed repeats the same draws on each run with the same standard library, though the
    // exact point where a kill lands still depends on timing.
    std::mt19937 dice(19);
    for (int trial = 0; trial < 5; ++trial) {
        // The lower bound of 1 guarantees that the first rifle was acknowledged, which the gun1
        // check relies on. The upper bound leaves at least one purchase to go when the kill is
        // due.
        const int killAfter = std::uniform_int_distribution<int>(1, kPurchases - 1)(dice);
        const int waitMicros = std::uniform_int_distribution<int>(0, 2000)(dice);
        SCOPED_TRACE("trial " + std::to_string(trial) + ": kill after purchase "
            + std::to_string(killAfter) + " and " + std::to_string(waitMicros) + " us");
        const std::string path = (dir / ("trial" + std::to_string(trial) + ".sqlite3")).string();
        // The temporary store is destroyed at the end of this statement, so the parent no longer
        // has it open when the child starts shopping.
        KeyValueStore(path).setInt("coins", kStartingCoins);
        const KillTrial::Outcome outcome
            = KillTrial::run([&path](const KillTrial::Report& report) { shopAway(path, report); },
                killAfter, waitMicros);
        ASSERT_TRUE(outcome.killed) << "child exited early with status " << outcome.status;
        ASSERT_EQ(outcome.reported, killAfter);

        Log log;
        log.setEcho(false);
        const KeyValueStore store(path, &log);
        // Holds whether the interrupted purchase went through or not, as long as its coins and its
        // goods were saved together. The default of -1 makes a lost coins key break the balance.
        EXPECT_EQ(kStartingCoins - store.getInt("coins", -1), priceOfGoods(store));
        const int breath = store.getInt("breath", 1);
        // Breath time is a third value written by a breath purchase, so it must match the level
        // too: 10 at level 1, 15 at level 2, and 5 more for each further level.
        EXPECT_EQ(
            store.getFloat("BreathTimer", 10.0f), 10.0f + 5.0f * static_cast<float>(breath - 1));
        EXPECT_EQ(store.getInt("gun1", 0), 1);
        // Reopening and reading the store after the kill must not log anything, so a complaint
        // about the file fails the trial.
        EXPECT_TRUE(log.lines().empty());
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed cleanup cannot fail the test. A
    // failed ASSERT above returns before this point and leaves the files on disk.
    fs::remove_all(dir, ignored);
}

// The panel built in code, with slots that lack a mark and references left out.
struct CodePanel {
    // Declared first because the two references are initialised from objects in its scene and must
    // not outlive it.
    TestWorld w;
    UpgradePanel& panel;
    SceneObject& container;

    CodePanel()
        : panel(w.scene().createObject("Upgrades").addBehaviour<UpgradePanel>())
        , container(w.scene().createObject("Levels"))
    { }
    // A slot without a mark has no children at all, unlike the slots of the shipped menu.
    SceneObject& slot(bool withMark)
    {
        SceneObject& s = w.scene().createObject("Slot", &container);
        if (withMark)
            w.scene().createObject("Filled", &s);
        return s;
    }
};

TEST(UpgradePanel, ASlotWithoutAMarkIsSkippedAndTheOthersStillFill)
{
    CodePanel p;
    SceneObject& first = p.slot(true);
    p.slot(false);
    SceneObject& third = p.slot(true);
    SceneObject& fourth = p.slot(true);
    p.panel.stabilityImages = &p.container;
    // Level 3 covers the first three slots. The bare second slot still uses up its place, so two
    // marks light up and the fourth slot stays dark rather than making up the number.
    p.w.store.setInt("stability", 3);
    p.w.frames(1);
    p.panel.showStabilityPanel();
    EXPECT_TRUE(first.child(0).activeSelf());
    EXPECT_TRUE(third.child(0).activeSelf());
    EXPECT_FALSE(fourth.child(0).activeSelf());
}

// Every step that needs a missing reference is skipped; the purchase itself still happens.
TEST(UpgradePanel, WithoutReferencesEveryOperationDoesOnlyItsStoreSteps)
{
    CodePanel p;
    p.w.frames(1);
    p.w.store.setInt("coins", 700);
    p.panel.showSniperPanel();
    p.panel.showbreathPanel();
    p.panel.showStabilityPanel();
    p.panel.showEnergyPanel();
    p.panel.upgradeBreath();
    p.panel.upgradeStability();
    p.panel.upgradeEnergy();
    // Each upgrade starts from a missing level, read as 1, and costs 300: 700 - 300 - 300 = 100,
    // which is too little for energy. The refusal must not write a level, so that key stays
    // absent.
    EXPECT_EQ(p.w.store.getInt("coins", -1), 100);
    EXPECT_EQ(p.w.store.getInt("breath", -1), 2);
    EXPECT_EQ(p.w.store.getInt("stability", -1), 2);
    EXPECT_EQ(p.w.store.hasKey("energy"), false) << "the third purchase could not be paid";
}

} // namespace
