#pragma once

#include "engine/animation/AnimationClip.h"

#include <string>
#include <string_view>
#include <vector>

// The game's motions, made in code, in named sets; a player holds the clips of one set.
//
// "humanoid", for the figure template's joints (Hips, Torso, Head, UpperArm_L/R, LowerArm_L/R,
// UpperLeg_L/R, LowerLeg_L/R):
//   idle     standing, breathing, looking about     loops   also "Idle", "idle1", "Drifter_Idle"
//   walk     a walking stride                       loops   also "Drifter_Walking"
//   run      a running stride                       loops   also "Run", "Drifter_Run"
//   talk     gesturing with the right hand, nodding loops   also "Idle_speak"
//   warm     crouched, rubbing the hands            loops   also "Drifter_WarmByFire"
//   panic    a panicked run, arms thrown up          loops   also "run_panik"
//   scream   leaning back, arms out, head shaking   loops   also "no"
//   fire     aiming a gun, with a kick each cycle   loops
//   die      a fall on the back; holds at the end   once    also "death backward"
//
// "rifle", for a weapon model whose moving parts are children named "Bolt" and "Magazine":
//   Idle     a faint drift of the whole model       loops
//   Shoot    the model's recoil, 0.2 s              once
//   Bolt     lift, pull, push and lock the bolt, 0.8 s (with Shoot about a second)   once
//   Reload   tilt, magazine out and in, bolt, 2.5 s once
//
// Names are case-sensitive: the rifle's "Idle" and the humanoid's "Idle" are different clips.
class AnimationLibrary {
public:
    static const AnimationLibrary& humanoid();
    static const AnimationLibrary& rifle();
    // The set of that name, or null.
    static const AnimationLibrary* named(std::string_view set);
    static const std::vector<std::string>& setNames();

    // The clip, or null when the set has none of that name.
    const AnimationClip* find(std::string_view clipName) const;
    const std::vector<AnimationClip>& clips() const { return clips_; }

private:
    explicit AnimationLibrary(std::vector<AnimationClip> clips)
        : clips_(std::move(clips))
    { }

    std::vector<AnimationClip> clips_;
};
