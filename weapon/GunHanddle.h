#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <glm/vec2.hpp>
#include <vector>

class Gun;
class ViewCamera;

// The player's rack of rifles. It keeps at most one of them active: at a mission's start the
// one chosen in the rifle selection menu (its index is stored under "gun"; rifle 0 when that
// names no rifle of the rack or one not owned), afterwards the one SwitchGun picked. Every rifle
// gets the view camera from it, and the input mapping fires, reloads, zooms, corrects the aim and
// holds the breath through it, on the current rifle.
class GunHanddle : public Behaviour {
public:
    static constexpr const char* kClassName = "GunHanddle";
    static void reflect(ClassBuilder<GunHanddle>& c);

    // The view camera handed to every rifle; required.
    Ref<ViewCamera> FPScamera;
    // In the order of the rifle selection menu: the stored "gun" is an index into it.
    std::vector<Ref<Gun>> Guns;
    // Always a position in Guns (or 0 while it is empty): the current rifle's, or the last one's.
    int GunIndex = 0;
    // None until a valid selection.
    Ref<Gun> CurrentGun;

    void SwitchGun(int index);
    // The next rifle, wrapping round to the first.
    void SwitchGun();
    void Shoot();
    void Reload();
    void ZoomWithValue(float ZoomValue);
    void OffsetAdjust(const glm::vec2& delta);
    void HoldBreath(int noiseMult);

protected:
    void onStarted() override;

private:
    void collectGuns();
    int storedRifle() const;
    void handOutCamera();
    bool cameraEnabled() const;
    void putAllAway();
    // The rifle at that position, or null when there is none (outside the rack, or gone).
    Gun* rifleAt(int index) const;
};
