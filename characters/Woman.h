#pragma once

#include "characters/Bystander.h"

#include <string>

// The female crowd model: stands, walks in place, runs, and runs in panic at any shot. She
// dies as a ragdoll. Killing her fails the mission (the damage handling reports it). She keeps
// matArray like the other crowd models, but does not re-dress herself.
class Woman : public Bystander {
public:
    static constexpr const char* kClassName = "Woman";
    static void reflect(ClassBuilder<Woman>& c);

    // Her model numbers walking 2 and talking 3, the other crowd models the reverse.
    static constexpr int STATE_WALK = 2;
    static constexpr int STATE_TALK = 3;

    Woman();

    void SetKinematic(bool value);
    void disableAnimator();

protected:
    void setUpModel() override;
    void fall() override;

private:
    void SetKinematicText(const std::string& value);
};
