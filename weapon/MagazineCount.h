#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"
#include "engine/scene/Ref.h"

#include <string>

class Gun;
class GunHanddle;

// The rounds left in the active rifle (the chambered one and those in the clip) on its object's
// UiText, or "RELOADING" while that rifle reloads. Blank while no rifle is out. A player's aid
// only: it reads the rifles and changes nothing.
class MagazineCount : public Behaviour {
public:
    static constexpr const char* kClassName = "MagazineCount";
    static void reflect(ClassBuilder<MagazineCount>&) { }

    // What the label says for `gun`, or for no rifle out.
    static std::string textFor(const Gun* gun);

protected:
    void onFrame() override;

private:
    Gun* activeRifle();

    Ref<GunHanddle> rack_;
};
