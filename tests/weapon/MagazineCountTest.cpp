#include "TestWorld.h"

#include "engine/ui/UiText.h"
#include "weapon/GunHanddle.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The player with its bolt-action rifle out (five in the clip and one chambered) under the
// mission's HUD, from the shipped templates.
constexpr const char* kMission = R"({"name": "Mission", "objects": [
  {"template": "player", "name": "Player"},
  {"template": "mission", "name": "GameController"},
  {"name": "Score", "components": [{"type": "ScoreManager"}]},
  {"template": "mission_hud", "name": "Hud"}
]})";

enum class Action { None, Shoot, Reload, NextRifle };

struct Step {
    Action action;
    float seconds;
    const char* shows;
};

std::string describe(size_t index, const Step& step)
{
    std::string text = "step ";
    text += std::to_string(index);
    text += ", after ";
    text += std::to_string(step.seconds);
    text += " s";
    return text;
}

TEST(MagazineCount, FollowsTheShotsAndTheReloadOfTheRifleThatIsOut)
{
    // Each shot is given the time to work the bolt before the next. A reload empties the rifle
    // at once and fills the clip when the hands are done; the bolt then chambers one from it.
    const Step steps[] = {
        {Action::None, 1.0f, "AMMO 6"},
        {Action::Shoot, 0.1f, "AMMO 5"},
        {Action::None, 2.0f, "AMMO 5"},
        {Action::Shoot, 2.0f, "AMMO 4"},
        {Action::Reload, 0.1f, "RELOADING"},
        {Action::None, 0.5f, "RELOADING"},
        {Action::None, 4.0f, "AMMO 5"},
        {Action::Shoot, 2.0f, "AMMO 4"},
        // The semi-automatic rifle: ten in the clip and one chambered.
        {Action::NextRifle, 1.0f, "AMMO 11"},
        {Action::Shoot, 1.0f, "AMMO 10"},
    };
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(kMission);
    GunHanddle& rack = *w.scene().findBehaviour<GunHanddle>();
    const UiText& label = *w.scene().findPath("/Hud/MagazineCount")->getBehaviour<UiText>();
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(describe(i, step));
        switch (step.action) {
        case Action::None:
            break;
        case Action::Shoot:
            rack.Shoot();
            break;
        case Action::Reload:
            rack.Reload();
            break;
        case Action::NextRifle:
            rack.SwitchGun();
            break;
        }
        w.seconds(step.seconds);
        EXPECT_EQ(label.text, step.shows);
    }
}

TEST(MagazineCount, IsBlankWithoutARifle)
{
    TestWorld w {LONGSHOT_SCENES_DIR};
    w.loadText(R"({"name": "Range", "objects": [{"template": "mission_hud", "name": "Hud"}]})");
    w.frames(2);
    EXPECT_EQ(w.scene().findPath("/Hud/MagazineCount")->getBehaviour<UiText>()->text, "");
}

} // namespace
