#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/ClassBuilder.h"

#include <string>

// Draws one of the meshes made in code at its object's transform, with a plain material.
// Meshes, all centred on the object's origin and sized by its scale:
//   "box"       1 x 1 x 1
//   "plane"     1 x 1 in XZ, facing +Y
//   "cylinder"  radius 0.5, height 1 along Y
//   "sphere"    radius 0.5
//   "capsule"   radius 0.5, height 2 along Y (hemispherical ends)
//   "facade"    a box drawn as a building of `color`: rows of windows on its sides sized to its
//               scale in metres, shop fronts and doors on the ground floor, a ledge at the top
//               and a flat roof (a collider on it is the plain box)
// Bigger models (figures, cars, the train, the helicopter) are templates built of these.
class MeshRenderer : public Behaviour {
public:
    static constexpr const char* kClassName = "MeshRenderer";
    static void reflect(ClassBuilder<MeshRenderer>& c)
    {
        c.field("mesh", &MeshRenderer::mesh)
            .field("color", &MeshRenderer::color)
            .field("emissive", &MeshRenderer::emissive)
            .field("heat", &MeshRenderer::heat)
            .field("layer", &MeshRenderer::layer);
    }

    std::string mesh = "box";
    Color color = Color::white();
    // Light the surface gives off itself (lamps, screens, the muzzle flash).
    Color emissive = Color::black();
    // How warm it looks to thermal vision: 0 cold scenery, 1 a living body.
    float heat = 0.0f;
    // Cameras draw the layers in their mask: 0 the world, 1 the player's rifle.
    int layer = 0;
};
