#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <vector>

// The jail gate of a break-out: it lets prisoners out at random intervals until the given time
// is up, and from then on reports every frame that they have escaped. Each copy of `Prisoner`
// starts here and runs the two legs across the yard. It keeps at most kMaxPrisoners of its own
// copies alive at once: two spawners in one yard (killers and innocents) cap apart.
class PrisonerSprawner : public Behaviour {
public:
    static constexpr const char* kClassName = "PrisonerSprawner";
    static void reflect(ClassBuilder<PrisonerSprawner>& c);

    static constexpr int kMaxPrisoners = 20;
    // Seconds to the first release.
    static constexpr float kFirstRelease = 2.0f;
    // Seconds between two release checks: drawn from this range each time.
    static constexpr float kShortestInterval = 0.025f;
    static constexpr float kLongestInterval = 2.0f;

    // The waypoint groups of the two legs: each one's children, in order. Both legs use the
    // same pair of neighbours, so the second has at least as many as the first.
    Ref<SceneObject> destination1;
    Ref<SceneObject> destination2;
    // The prisoner copied: it carries a PrisonerScript.
    Ref<SceneObject> Prisoner;
    // Seconds left before the prisoners have got away.
    float givenTime = 30.0f;
    // Seconds until the next release check.
    float timer = kFirstRelease;

    void SprawnPrisoner();

    // Its copies still alive: neither dead nor gone over the far side.
    int livePrisoners() const;

protected:
    void onStarted() override;
    void onFrame() override;

private:
    std::vector<Ref<SceneObject>> released_;
};
