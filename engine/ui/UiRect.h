#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/vec2.hpp>

// Where a UI object sits inside its parent's rectangle. Anchors are fractions of the parent
// (0, 0 its top-left, 1, 1 its bottom-right); the offsets move the corners in canvas pixels (the
// canvas's reference resolution, scaled to the screen). An object without a UiRect fills its
// parent.
class UiRect : public Behaviour {
public:
    static constexpr const char* kClassName = "UiRect";
    static void reflect(ClassBuilder<UiRect>& c)
    {
        c.field("anchorMin", &UiRect::anchorMin)
            .field("anchorMax", &UiRect::anchorMax)
            .field("offsetMin", &UiRect::offsetMin)
            .field("offsetMax", &UiRect::offsetMax);
    }

    glm::vec2 anchorMin {0.0f, 0.0f};
    glm::vec2 anchorMax {1.0f, 1.0f};
    glm::vec2 offsetMin {0.0f, 0.0f};
    glm::vec2 offsetMax {0.0f, 0.0f};
};
