#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"
#include "engine/ui/UiText.h"

#include <string>

class GameController;

// The result panel's table of the mission's shots (from the scene's ShotLog): a heading, then a
// line a shot in each column (range, flight time, drop, where it struck), the latest Rows of
// them; on a failed mission, under it, the sentence that says why. A column is one label with
// a line a row, so the columns line up whatever the font. It fills the labels as the panel
// opens and keeps them up to date while it is up: a second bullet may land after it opened.
class ShotTable : public Behaviour {
public:
    static constexpr const char* kClassName = "ShotTable";
    static void reflect(ClassBuilder<ShotTable>& c)
    {
        c.field("Heading", &ShotTable::Heading)
            .field("Ranges", &ShotTable::Ranges)
            .field("Times", &ShotTable::Times)
            .field("Drops", &ShotTable::Drops)
            .field("Wheres", &ShotTable::Wheres)
            .field("Why", &ShotTable::Why)
            .field("Rows", &ShotTable::Rows)
            .check(atLeast(1))
            .field("WhyLineLength", &ShotTable::WhyLineLength)
            .check(atLeast(10));
    }

    Ref<UiText> Heading;
    Ref<UiText> Ranges;
    Ref<UiText> Times;
    Ref<UiText> Drops;
    Ref<UiText> Wheres;
    Ref<UiText> Why;
    // Shots listed at most; the latest ones.
    int Rows = 5;
    // Characters a line of the Why sentence, which is broken at spaces to fit its box.
    int WhyLineLength = 40;

    // `text` broken into lines of at most `length` characters at its spaces (a longer word
    // keeps a line of its own).
    static std::string wrapped(const std::string& text, int length);

protected:
    void onEnabled() override;
    void onFrame() override;

private:
    void refresh();
    const GameController* controller();

    Ref<GameController> controller_;
};
