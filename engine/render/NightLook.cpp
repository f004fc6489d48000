#include "engine/render/NightLook.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace {

// One row a look, in the order of NightLook::Name.
constexpr std::array<NightLook, 9> kLooks {{
    // classic: the green phosphor tube.
    {{0.45f, 1.3f, 0.4f, 1}, 5.0f, 0.07f, 0.55f, 0.08f},
    // red burn: deep red that burns to orange and yellow in the light.
    {{1.7f, 0.45f, 0.12f, 1}, 7.0f, 0.1f, 0.65f, 0.15f},
    // purple shadow: violet, soft, with deep corners.
    {{0.7f, 0.3f, 1.15f, 1}, 3.5f, 0.06f, 0.8f, 0.05f},
    // pinky: a light pink screen, open to the edges.
    {{1.35f, 0.62f, 0.95f, 1}, 4.5f, 0.05f, 0.3f, 0.0f},
    // low light: an old tube's yellow-green, little gain and much grain.
    {{0.7f, 0.95f, 0.3f, 1}, 3.0f, 0.22f, 0.6f, 0.1f},
    // FX: cyan with heavy scan lines, a screen's look.
    {{0.25f, 1.25f, 1.05f, 1}, 6.0f, 0.12f, 0.45f, 0.6f},
    // full: all the gain there is, a pale yellow-white picture edge to edge.
    {{1.25f, 1.25f, 0.8f, 1}, 10.0f, 0.04f, 0.0f, 0.0f},
    // dark: a deep green, little amplified, the field closing in.
    {{0.15f, 0.72f, 0.22f, 1}, 2.6f, 0.1f, 0.9f, 0.2f},
    // blue sky: a cold blue screen.
    {{0.35f, 0.75f, 1.4f, 1}, 4.5f, 0.06f, 0.45f, 0.1f},
}};

} // namespace

NightLook NightLook::preset(Name name)
{
    const auto index = static_cast<size_t>(name);
    assert(index < kLooks.size() && "a NightLook::Name without a row in kLooks");
    return kLooks[index];
}
