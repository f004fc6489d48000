#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

class UiRect;

// On the root of the mission's HUD: for a left-handed player (the stored "leftHanded" is 1) its
// children, the touch controls and their texts, are mirrored left-right when the mission starts,
// so that the aiming pad falls under the right thumb and the buttons under the left one.
class LeftHandedHud : public Behaviour {
public:
    static constexpr const char* kClassName = "LeftHandedHud";
    static void reflect(ClassBuilder<LeftHandedHud>& c);

    // The rectangle's mirror image across the middle of its parent.
    static void mirror(UiRect& rect);

protected:
    void onStarted() override;
};
