#pragma once

// GLSL 3.30 sources of the 3D renderer's passes.
namespace render_shaders {

// A triangle that covers the screen, made from the vertex number alone: no vertex buffer. It lies
// on the far plane, so that a depth test of less-or-equal draws it only where nothing else is.
inline constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main()
{
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky from the direction each pixel looks in, so the horizon sits where the camera puts it.
// Alpha is heat: the sky is cold.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat3 uNdcToDirection;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 outColor;
void main()
{
    vec3 d = normalize(uNdcToDirection * vec3(vNdc, 1.0));
    float up = sqrt(clamp(d.y, 0.0, 1.0));
    outColor = vec4(mix(uSkyHorizon, uSkyTop, up), 0.0);
}
)";

// Instanced: attributes 2 to 5 are the model matrix's columns, 6 the colour, 7 emissive and heat.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmissiveHeat;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
// For facades: the point in the box's own axes in metres from its centre, and the face it is on.
out vec3 vLocal;
flat out vec3 vHalfSize;
flat out vec3 vFace;
flat out vec4 vColor;
flat out vec4 vEmissiveHeat;
void main()
{
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 size = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vLocal = aPosition * size;
    vHalfSize = 0.5 * size;
    vFace = aNormal;
    vec4 world = model * vec4(aPosition, 1.0);
    // The cofactor matrix is the inverse transpose up to the determinant: the right normals
    // under any scale for three cross products, without an inverse per vertex.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float handedness = dot(m[0], cofactor[0]) < 0.0 ? -1.0 : 1.0;
    vNormal = cofactor * aNormal * handedness;
    vWorld = world.xyz;
    vColor = iColor;
    vEmissiveHeat = iEmissiveHeat;
    gl_Position = uViewProjection * world;
}
)";

// Sun with a little wrap, ambient a touch brighter from above, point lights, emissive, then
// linear fog by distance capped so far targets still read. Alpha is heat, but for see-through
// meshes (uGlass 1), whose alpha is their colour's: they are blended over what lies behind them,
// whose heat they leave as it is.
// With FACADE defined it paints a box's sides from the box's size in metres, so that every
// building has storeys of a real height whatever its scale: a ground floor of shop windows and
// doors under a cornice, rows of framed windows, a ledge along the top, and a dark flat roof.
// Where a window covers less than a pixel or two the pattern gives way to its average colour, so
// that far streets do not shimmer. Point lights are added only with POINT_LIGHTS defined.
// What a variant leaves out is left out of its code rather than switched off by a uniform:
// llvmpipe pays for both sides of a branch and for a loop's body, run or not, in every pixel.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
flat in vec3 vHalfSize;
flat in vec3 vFace;
flat in vec4 vColor;
flat in vec4 vEmissiveHeat;
// 1 while see-through meshes are drawn: alpha is then the colour's, for blending, not heat.
uniform int uGlass;
uniform vec3 uTowardSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
// Start, 1 / (end - start), the most fog there is.
uniform vec3 uFog;
uniform int uLightCount;
// Position and range.
uniform vec4 uLightPlace[8];
uniform vec3 uLightColor[8];
out vec4 outColor;
const float kWrap = 0.2;
const float kGroundFloor = 4.4;
const float kCornice = 0.45;
const float kLedge = 0.9;
const float kStorey = 3.3;
const float kBay = 3.2;

// 0 to 1 from a cell's number, without sin: llvmpipe pays for every instruction of every pixel.
float hash(vec2 p)
{
    vec2 q = fract(p * vec2(0.1031, 0.1030));
    q += dot(q, q.yx + 33.33);
    return fract((q.x + q.y) * q.x);
}

// 1 inside [lo, hi] of a cell coordinate in 0..1, softened over `blur`.
float band(float x, float lo, float hi, float blur)
{
    return smoothstep(lo - blur, lo + blur, x) * (1.0 - smoothstep(hi - blur, hi + blur, x));
}

// `count` equal parts of `length`, at least one.
float partOf(float length, float part)
{
    return length / max(floor(length / part + 0.5), 1.0);
}

vec3 facadeColor(vec3 wall)
{
    if (abs(vFace.y) > 0.5)
        return wall * 0.45;
    bool alongZ = abs(vFace.x) > 0.5;
    float across = (alongZ ? vLocal.z : vLocal.x);
    float halfWidth = alongZ ? vHalfSize.z : vHalfSize.x;
    float height = vLocal.y + vHalfSize.y;
    float top = 2.0 * vHalfSize.y;
    vec3 glass = vec3(0.16, 0.2, 0.26);
    vec3 frame = min(wall * 1.35 + 0.08, vec3(1.0));
    vec3 trim = min(wall * 1.2 + 0.05, vec3(1.0));
    if (height > top - kLedge)
        return height > top - 0.2 ? trim * 0.8 : trim;
    bool ground = height < kGroundFloor;
    if (ground && height > kGroundFloor - kCornice)
        return trim;
    float bay = partOf(2.0 * halfWidth, kBay);
    float u = (across + halfWidth) / bay;
    float cellU = fract(u);
    float blurU = fwidth(u);
    // The ground floor's shop windows and doors and the upper storeys' windows share their
    // steps, each with its own numbers: llvmpipe would work out both floors in every pixel.
    float groundV = height / kGroundFloor;
    float groundBlurV = fwidth(groundV);
    float upper = top - kLedge - kGroundFloor;
    float storey = partOf(upper, kStorey);
    float upperV = (height - kGroundFloor) / storey;
    float upperBlurV = fwidth(upperV);
    float blurV = ground ? groundBlurV : upperBlurV;
    float detail = clamp(1.0 - 1.5 * max(blurU, blurV), 0.0, 1.0);
    // A window's frame and glass cover about a third of its cell.
    vec3 average = mix(wall, glass * 1.2, 0.3);
    if (!ground && detail == 0.0)
        return average;
    float column = floor(u);
    bool door = ground && mod(column, 3.0) == 1.0;
    float cellV = ground ? groundV : fract(upperV);
    vec4 paneEdges = door ? vec4(0.3, 0.7, 0.0, 0.62)
                          : ground ? vec4(0.08, 0.92, 0.14, 0.8) : vec4(0.28, 0.72, 0.26, 0.8);
    float paneMask = band(cellU, paneEdges.x, paneEdges.y, blurU)
        * band(cellV, paneEdges.z, paneEdges.w, blurV);
    // Some shop windows and panes catch the sky, some show a lit room.
    float shade = hash(ground ? vec2(column, 7.0)
                              : floor(vec2(u, upperV)) + vec2(vFace.x * 3.0 + vFace.z * 5.0, 0.0));
    if (ground) {
        vec3 shop = door ? vec3(0.22, 0.15, 0.1) : glass * (1.1 + 0.5 * shade);
        vec3 plinth = wall * 0.7;
        return mix(mix(plinth, shop, 0.45), mix(plinth, shop, paneMask), detail);
    }
    float frameMask = band(cellU, 0.24, 0.76, blurU) * band(cellV, 0.22, 0.84, blurV);
    vec3 pane = glass * (0.8 + 0.9 * shade);
    vec3 detailed = mix(mix(wall, frame, frameMask), pane, paneMask);
    return mix(average, detailed, detail);
}

void main()
{
    vec3 n = normalize(vNormal);
    float sun = max((dot(n, uTowardSun) + kWrap) / (1.0 + kWrap), 0.0);
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * sun;
#ifdef POINT_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPlace[i].xyz - vWorld;
        float distance = length(toLight);
        float reach = clamp(1.0 - distance / uLightPlace[i].w, 0.0, 1.0);
        float facing = max(dot(n, toLight / max(distance, 1e-4)), 0.0);
        light += uLightColor[i] * (reach * reach * (0.25 + 0.75 * facing));
    }
#endif
#ifdef FACADE
    vec3 albedo = facadeColor(vColor.rgb);
#else
    vec3 albedo = vColor.rgb;
#endif
    vec3 lit = albedo * light + vEmissiveHeat.rgb;
    float fog = min(clamp((length(vWorld - uEye) - uFog.x) * uFog.y, 0.0, 1.0), uFog.z);
    outColor = vec4(mix(lit, uFogColor, fog), uGlass == 1 ? vColor.a : vEmissiveHeat.a);
}
)";

// What comes before kMeshFragment: its version line, then the defines of its variant.
inline constexpr const char* kMeshVersion = "#version 330 core\n";
inline constexpr const char* kFacadeDefine = "#define FACADE\n";
inline constexpr const char* kPointLightsDefine = "#define POINT_LIGHTS\n";

// Lines come already placed in clip space (widened to quads on the CPU).
inline constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main()
{
    vColor = aColor;
    gl_Position = aClip;
}
)";

inline constexpr const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main()
{
    outColor = vColor;
}
)";

// The full-screen pass without a filter, where a plain copy cannot serve: the scene's picture
// scaled up to the window, its heat replaced by an opaque alpha, in one pass.
inline constexpr const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uScene;
uniform vec2 uPerWindowPixel;
out vec4 outColor;
void main()
{
    outColor = vec4(texture(uScene, gl_FragCoord.xy * uPerWindowPixel).rgb, 1.0);
}
)";

// The full-screen pass: the vision filters over the scene's picture, whose alpha is its heat.
// uAmounts: how far night vision, thermal vision and infrared have blended in, applied in that
// order. uNightLook: the night look's gain, grain, vignette and scan lines.
inline constexpr const char* kPostFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uScene;
// The scene's picture may be smaller than the window: it is read by its share of the window.
uniform vec2 uPerWindowPixel;
uniform vec3 uAmounts;
uniform vec3 uNightTint;
uniform vec4 uNightLook;
uniform float uLinePixels;
uniform float uSeed;
out vec4 outColor;

float grain(float salt)
{
    vec2 p = fract(gl_FragCoord.xy * vec2(0.1031, 0.1030) + uSeed + salt);
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x) - 0.5;
}

float brightnessOf(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

// 1 in the middle of the screen, falling to 1 - strength in its corners.
float vignette(float strength)
{
    float fromCentre = length(vNdc) * 0.7071;
    return 1.0 - strength * smoothstep(0.35, 1.0, fromCentre);
}

// The amplified light in the screen's colour; what a channel has above 1 spills into the
// others, so that the brightest parts burn toward white.
vec3 nightVision(vec3 plain)
{
    float gain = uNightLook.x, noise = uNightLook.y, edge = uNightLook.z, lines = uNightLook.w;
    float amplified = 1.0 - exp(-gain * brightnessOf(plain));
    amplified = clamp(amplified + noise * grain(0.37), 0.0, 1.0);
    vec3 c = uNightTint * amplified;
    float spill = max(max(c.r, c.g), c.b) - 1.0;
    c = clamp(c + 0.6 * max(spill, 0.0), 0.0, 1.0);
    float band = mod(floor(gl_FragCoord.y / uLinePixels), 2.0);
    return c * (1.0 - lines * band) * vignette(edge);
}

// White-hot: cold navy through violet, red and amber to white, which living bodies reach.
vec3 thermalRamp(float t)
{
    const vec3 stops[6] = vec3[6](vec3(0.02, 0.03, 0.1), vec3(0.12, 0.06, 0.38), vec3(0.5, 0.06, 0.5),
        vec3(0.92, 0.28, 0.1), vec3(1.0, 0.72, 0.25), vec3(1.0, 1.0, 1.0));
    float x = clamp(t / 0.85, 0.0, 1.0) * 5.0;
    int i = min(int(x), 4);
    return mix(stops[i], stops[i + 1], x - float(i));
}

// Heat first; the cold scene keeps a faint trace of its shapes.
vec3 thermalVision(vec3 plain, float heat)
{
    float t = heat + 0.22 * brightnessOf(plain) * (1.0 - heat) + 0.02 * grain(0.71);
    return thermalRamp(t) * vignette(0.2);
}

// A grey picture lit by the scope's own lamp: the scene's shapes in silver, warm bodies glowing
// over them.
vec3 infrared(vec3 plain, float heat)
{
    float lit = 1.0 - exp(-3.0 * brightnessOf(plain));
    float grey = clamp(0.08 + 0.55 * lit + 0.6 * heat + 0.04 * grain(0.53), 0.0, 1.0);
    return vec3(grey * 0.92, grey * 0.96, grey) * vignette(0.4);
}

void main()
{
    vec4 scene = texture(uScene, gl_FragCoord.xy * uPerWindowPixel);
    vec3 c = scene.rgb;
    if (uAmounts.x > 0.0)
        c = mix(c, nightVision(scene.rgb), uAmounts.x);
    if (uAmounts.y > 0.0)
        c = mix(c, thermalVision(scene.rgb, scene.a), uAmounts.y);
    if (uAmounts.z > 0.0)
        c = mix(c, infrared(scene.rgb, scene.a), uAmounts.z);
    outColor = vec4(c, 1.0);
}
)";

} // namespace render_shaders
