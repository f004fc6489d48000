#pragma once

#include "characters/Bystander.h"

// The second male crowd model: walks and panics like PeopleScript, without the scream. The
// damage handling counts its death as a kill and does not call its OnDie.
class ManDScript : public Bystander {
public:
    static constexpr const char* kClassName = "ManDScript";
    static void reflect(ClassBuilder<ManDScript>& c);

    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;

    ManDScript();
};
