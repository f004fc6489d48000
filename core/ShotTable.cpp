/*
 * Rewrites the result panel's labels from the scene's shot log, when enabled and again on every
 * frame. A refresh works out the window of latest shots once and passes the same start index to
 * each column, so a given row is the same shot in all of them. The words of the cells and of the
 * failure sentence come from ShotWords; the code here counts, joins and wraps them.
 */
#include "core/ShotTable.h"

#include "core/GameController.h"
#include "core/ShotLog.h"
#include "core/ShotWords.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiText.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

constexpr const char* kControllerTag = "GameController";

void setText(const Ref<UiText>& label, const std::string& text)
{
    if (UiText* shown = label.get())
        shown->text = text;
}

std::string heading(size_t listed, size_t fired)
{
    if (fired == 0)
        return "NO SHOTS FIRED";
    if (listed == fired)
        return fired == 1 ? std::string("1 SHOT") : std::to_string(fired) + " SHOTS";
    std::string s = "LAST ";
    return s.append(std::to_string(listed))
        .append(" OF ")
        .append(std::to_string(fired))
        .append(" SHOTS");
}

// A column: its title, then a line a shot.
std::string column(const char* title, const std::vector<Shot>& shots, size_t first,
    std::string (*cell)(const Shot&))
{
    std::string s = title;
    for (size_t i = first; i < shots.size(); ++i)
        s.append("\n").append(cell(shots[i]));
    return s;
}

} // namespace

// Fills each line greedily. With length 10, "aim a little higher" breaks after "aim a" (5 + 1 + 6
// is 12) and again after "little" (6 + 1 + 6 is 13). Runs of whitespace in the text become one
// space or one break.
std::string ShotTable::wrapped(const std::string& text, int length)
{
    std::istringstream words(text);
    std::string out;
    std::string line;
    for (std::string word; words >> word;) {
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > length) {
            out.append(out.empty() ? "" : "\n").append(line);
            line.clear();
        }
        line.append(line.empty() ? "" : " ").append(word);
    }
    if (!line.empty())
        out.append(out.empty() ? "" : "\n").append(line);
    return out;
}

void ShotTable::onEnabled()
{
    refresh();
}

void ShotTable::onFrame()
{
    refresh();
}

// Keeps what it finds in controller_; while that is empty, each call searches by tag again.
const GameController* ShotTable::controller()
{
    if (!controller_)
        if (const SceneObject* found = scene().findWithTag(kControllerTag))
            controller_ = Ref<GameController>(found->getBehaviour<GameController>());
    return controller_.get();
}

void ShotTable::refresh()
{
    const ShotLog* log = scene().service<ShotLog>();
    // Stands in for a missing log, and has to outlive the reference below.
    const std::vector<Shot> none;
    const std::vector<Shot>& shots = log ? log->shots : none;
    // With 7 shots and Rows 5, listed is 5 and first is 2. A Rows below 1 counts as 1.
    const size_t listed = std::min(shots.size(), static_cast<size_t>(std::max(Rows, 1)));
    const size_t first = shots.size() - listed;
    setText(Heading, heading(listed, shots.size()));
    setText(Ranges, column("RANGE", shots, first, ShotWords::range));
    setText(Times, column("TIME", shots, first, ShotWords::flightTime));
    setText(Drops, column("DROP", shots, first, ShotWords::drop));
    setText(Wheres, column("WHERE", shots, first, ShotWords::where));
    const GameController* mission = controller();
    const bool failed = mission && mission->failureShown();
    // The empty string clears a sentence left by an earlier refresh.
    setText(Why, failed ? wrapped(ShotWords::whyFailed(shots), WhyLineLength) : std::string());
}
