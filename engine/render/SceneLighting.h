#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <glm/vec3.hpp>

// The light of a scene: a sun, ambient light, a sky gradient and distance fog. One per scene;
// without one the renderer uses these defaults (a clear day).
class SceneLighting : public Behaviour {
public:
    static constexpr const char* kClassName = "SceneLighting";
    static void reflect(ClassBuilder<SceneLighting>& c)
    {
        c.field("sunDirection", &SceneLighting::sunDirection)
            .field("sunColor", &SceneLighting::sunColor)
            .field("ambientColor", &SceneLighting::ambientColor)
            .field("skyTop", &SceneLighting::skyTop)
            .field("skyHorizon", &SceneLighting::skyHorizon)
            .field("fogColor", &SceneLighting::fogColor)
            .field("fogStart", &SceneLighting::fogStart)
            .field("fogEnd", &SceneLighting::fogEnd)
            .field("fogMax", &SceneLighting::fogMax);
    }

    // The direction the sunlight travels (pointing from the sun into the scene).
    glm::vec3 sunDirection {-0.3f, -1.0f, 0.4f};
    Color sunColor {1.0f, 0.96f, 0.88f, 1.0f};
    Color ambientColor {0.38f, 0.42f, 0.5f, 1.0f};
    Color skyTop {0.28f, 0.5f, 0.85f, 1.0f};
    Color skyHorizon {0.75f, 0.85f, 0.95f, 1.0f};
    Color fogColor {0.75f, 0.82f, 0.9f, 1.0f};
    // Linear fog from fogStart to fogEnd metres, never thicker than fogMax, so that a target
    // 700 m away still reads at full zoom.
    float fogStart = 250.0f;
    float fogEnd = 2500.0f;
    float fogMax = 0.6f;
};
