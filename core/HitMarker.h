#pragma once

#include "engine/core/Color.h"
#include "engine/render/ImageAsset.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <limits>

// The crosshair's answer to a shot that found a character: a brief mark over the crosshair,
// white for a hit the character lives through, red for a kill. The scene's damage handling
// reaches it as a scene service, so that a hit needs no path to the player's rig. It counts
// real seconds: bullet time would otherwise keep it up ten times as long.
class HitMarker : public Behaviour {
public:
    static constexpr const char* kClassName = "HitMarker";
    static void reflect(ClassBuilder<HitMarker>& c)
    {
        c.field("Image", &HitMarker::Image)
            .field("ShownFor", &HitMarker::ShownFor)
            .check(above(0.0));
    }

    enum class Kind { Hit, Kill };

    static constexpr Color kHitTint = Color::white();
    static constexpr Color kKillTint {1.0f, 0.12f, 0.08f, 1.0f};
    // Pixels a side, whatever the screen: it sits on the crosshair, which keeps its size too.
    static constexpr float kSize = 64.0f;

    ImageAsset Image {"hit_marker"};
    // Real seconds.
    float ShownFor = 0.5f;

    void show(Kind kind);

protected:
    void onEnabled() override;
    void onOverlay(Overlay& overlay) override;

private:
    Kind kind_ = Kind::Hit;
    double shownAt_ = -std::numeric_limits<double>::infinity();
};
