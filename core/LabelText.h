#pragma once

#include <string>
#include <vector>

class Engine;

// The campaign's briefing texts, one entry per stage (stage s is played in scene s + 2), and
// the flag that tells the menu whether it is entered for the first time since the splash.
// There are no instances; the lists are filled on first use and never change, and the flag
// belongs to the engine's game session.
class LabelText {
public:
    static constexpr int kStageCount = 20;

    static const std::vector<std::string>& Title();
    static const std::vector<std::string>& Title2();
    static const std::vector<std::string>& SubTitle();
    static const std::vector<std::string>& Description();

    // True from the engine's start and after every splash; the menu clears it on its first
    // visit. It keeps its value across scene loads; each engine has its own.
    static bool& onStart(Engine& engine);

    // Entry `stage` of a list, or an empty string for a stage the catalogue has no entry for
    // (the stored stage can reach 20 and 21 after the last mission).
    static const std::string& entry(const std::vector<std::string>& list, int stage);

private:
    struct Catalogue;
    struct SessionState {
        bool onStart = true;
    };
    static const Catalogue& catalogue();
};
