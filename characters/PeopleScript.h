#pragma once

#include "characters/Bystander.h"

// The general crowd member: stands, talks, walks, runs or screams, and runs in panic at any
// shot. Killing one fails the mission (the damage handling reports it).
class PeopleScript : public Bystander {
public:
    static constexpr const char* kClassName = "PeopleScript";
    static void reflect(ClassBuilder<PeopleScript>& c);

    static constexpr int STATE_TALK = 2;
    static constexpr int STATE_WALK = 3;
    static constexpr int STATE_Screem = 7;

    PeopleScript();
};
