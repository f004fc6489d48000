#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

// A light that shines all round from its object (street lights at night). The renderer uses
// the few nearest the camera.
class PointLight : public Behaviour {
public:
    static constexpr const char* kClassName = "PointLight";
    static void reflect(ClassBuilder<PointLight>& c)
    {
        c.field("color", &PointLight::color)
            .field("range", &PointLight::range)
            .field("intensity", &PointLight::intensity);
    }

    Color color {1.0f, 0.85f, 0.6f, 1.0f};
    float range = 15.0f;
    float intensity = 1.0f;
};
