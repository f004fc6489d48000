/*
 * Draws the game's interface pictures in code and hands them out by name as RGBA bytes. A maker
 * function opens a Sketch, lays shapes on it from back to front, each shape being a signed
 * distance with a bounding box, and turns the result into a Picture with finish(). Pictures::make
 * tries the name as a stage first, then looks it up in the table of makers, and falls back to a
 * checkerboard; known() asks the same two sources. No finished picture is kept between calls, and
 * the scattered lit windows come from fixed seeds, so a name gives the same picture each time.
 */
#include "engine/render/Pictures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// Straight (not premultiplied) alpha, 0 to 1 a channel.
struct Paint {
    // The defaults make a fully transparent paint, which is what a Sketch starts from when no
    // background is given.
    float r = 0, g = 0, b = 0, a = 0;
};

// Colour channels run from 0 to 255 here but alpha from 0 to 1.
constexpr Paint rgb(int r, int g, int b, float a = 1.0f)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

constexpr Paint white(float a = 1.0f)
{
    return {1, 1, 1, a};
}
constexpr Paint black(float a = 1.0f)
{
    return {0, 0, 0, a};
}

// Alpha is mixed along with the colour, and t is not clamped, so callers keep it within 0 to 1.
// Mixing an opaque paint with black() at 0.3 darkens it by 30 percent and leaves it opaque.
Paint mix(const Paint& a, const Paint& b, float t)
{
    return {
        a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A shape as a signed distance in pixels (negative inside), with the box it can touch, so that
// a shape costs only the pixels near it and every edge is anti-aliased at any picture size.
struct Shape {
    // Takes a point in pixels, x to the right and y downwards, and is asked at pixel centres such
    // as (10.5, 3.5).
    std::function<float(float, float)> distance;
    // Pixels well outside this box are never visited, so a box that is too small cuts the shape
    // off, while one that is too large only costs time.
    float x0, y0, x1, y1;
};

Shape circle(float cx, float cy, float r)
{
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r,
        cx + r, cy + r};
}

Shape ring(float cx, float cy, float r, float halfWidth)
{
    const float out = r + halfWidth;
    return {[=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth; },
        cx - out, cy - out, cx + out, cy + out};
}

Shape roundedBox(float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half the size of the inner box that is left when the radius is taken off each side. The
    // radius must not exceed half the shorter side, or these turn negative and the shape no longer
    // fills its box.
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return {[=](float x, float y) {
                const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                // The first term is the distance outside the inner box, the second the depth
                // inside it, and taking off the radius rounds the corners. For a 10 by 4 box with
                // radius 0, the centre gives q = (-5, -2) and so a distance of -2, the way to the
                // nearest edge.
                return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f))
                    + std::min(std::max(qx, qy), 0.0f) - radius;
            },
        x0, y0, x1, y1};
}

Shape box(float x0, float y0, float x1, float y1)
{
    return roundedBox(x0, y0, x1, y1, 0.0f);
}

// A line with round ends.
Shape segment(float ax, float ay, float bx, float by, float halfWidth)
{
    return {[=](float x, float y) {
                const float dx = bx - ax, dy = by - ay;
                // The floor keeps a segment whose two ends coincide from dividing by zero; it then
                // draws as a disc of radius halfWidth.
                const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
                // Where the nearest point of the line lies, 0 at one end and 1 at the other.
                // Clamping it makes points beyond an end measure to that end, which is what rounds
                // it.
                const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f);
                return std::hypot(x - ax - dx * t, y - ay - dy * t) - halfWidth;
            },
        std::min(ax, bx) - halfWidth, std::min(ay, by) - halfWidth, std::max(ax, bx) + halfWidth,
        std::max(ay, by) + halfWidth};
}

// The largest distance to the edges' lines: exact inside and near the edges, which is all the
// anti-aliasing needs.
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    // The sign of the turn from a to b to c. Multiplying the edge distances by it makes them
    // negative inside whichever way round the corners are given.
    const float winding = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1.0f : -1.0f;
    auto edge = [winding](float px, float py, float qx, float qy, float x, float y) {
        const float ex = qx - px, ey = qy - py;
        return winding * ((x - px) * ey - (y - py) * ex) / std::max(std::hypot(ex, ey), 1e-6f);
    };
    return {[=](float x, float y) {
                return std::max({edge(ax, ay, bx, by, x, y), edge(bx, by, cx, cy, x, y),
                    edge(cx, cy, ax, ay, x, y)});
            },
        std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}),
        std::max({ay, by, cy})};
}

// A closed polygon, corners in order; exact distance, so its edge is smooth at any size.
Shape polygon(std::vector<std::array<float, 2>> corners)
{
    // The corners must not be empty. The bounds are taken before the lambda below moves the list
    // away.
    float x0 = corners[0][0], y0 = corners[0][1], x1 = x0, y1 = y0;
    for (const auto& [x, y] : corners) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    return {[corners = std::move(corners)](float x, float y) {
                float nearest = 1e30f;
                bool inside = false;
                // Walks the edges from corner i back to its predecessor j, starting with the edge
                // that closes the polygon.
                for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                    const auto& [ax, ay] = corners[i];
                    const auto& [bx, by] = corners[j];
                    const float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
                    const float t = std::clamp(
                        (wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
                    nearest = std::min(nearest, std::hypot(wx - ex * t, wy - ey * t));
                    // Counts the edges crossed by a ray going left or right from the point: an odd
                    // count means inside. The first test also guards the division, since it holds
                    // only when the two ends differ in y. It works for hollow outlines such as a
                    // star, where testing the side of each edge would not.
                    if ((ay > y) != (by > y) && x < ax + ex * (y - ay) / ey)
                        inside = !inside;
                }
                return inside ? -nearest : nearest;
            },
        x0, y0, x1, y1};
}

// A five-pointed star, one point up; `inner` is the radius of its waist.
Shape fivePointStar(float cx, float cy, float outer, float inner)
{
    std::vector<std::array<float, 2>> corners;
    for (int k = 0; k < 10; ++k) {
        // Even corners are the points and odd ones the waist, 36 degrees apart. Starting at 90
        // degrees and subtracting the sine puts the first point at the top, as y grows downwards.
        const float r = k % 2 ? inner : outer, a = (90.0f + 36.0f * k) * kPi / 180;
        corners.push_back({cx + r * std::cos(a), cy - r * std::sin(a)});
    }
    return polygon(std::move(corners));
}

// Part of a ring, from `from` to `to` degrees counter-clockwise as seen on screen (0 is right).
Shape arc(float cx, float cy, float r, float halfWidth, float from, float to)
{
    const float a0 = from * kPi / 180, a1 = to * kPi / 180;
    const Shape whole = ring(cx, cy, r, halfWidth);
    return {[=](float x, float y) {
                // The y difference is turned round so that angles grow counter-clockwise on
                // screen.
                float a = std::atan2(cy - y, x - cx);
                // atan2 gives -180 to 180 degrees, so whole turns are added until the angle is not
                // before the start. With `from` at 100 and `to` at 400, a point at 20 degrees
                // becomes 380 and lies on the arc, while one at 50 becomes 410 and lies in the
                // gap. `from` must be at least -180, or an angle could stay more than a turn past
                // it.
                while (a < a0)
                    a += 2 * kPi;
                if (a <= a1)
                    return std::fabs(std::hypot(x - cx, y - cy) - r) - halfWidth;
                // In the gap the nearest part is one of the two ends, and measuring to their
                // centre points gives them round caps.
                const float e0 = std::hypot(x - cx - r * std::cos(a0), y - cy + r * std::sin(a0));
                const float e1 = std::hypot(x - cx - r * std::cos(a1), y - cy + r * std::sin(a1));
                return std::min(e0, e1) - halfWidth;
            },
        whole.x0, whole.y0, whole.x1, whole.y1};
}

// Where both shapes are.
Shape intersection(const Shape& a, const Shape& b)
{
    // The box is the overlap of both boxes. Shapes that do not meet leave it inverted, and the
    // pixel loops then do not run at all.
    return {[a, b](float x, float y) { return std::max(a.distance(x, y), b.distance(x, y)); },
        std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A line along the shape's edge, half of it inside and half outside, which is why the box grows by
// halfWidth. The fill is left out: far inside, the absolute distance is large.
Shape outline(const Shape& s, float halfWidth)
{
    return {[s, halfWidth](float x, float y) { return std::fabs(s.distance(x, y)) - halfWidth; },
        s.x0 - halfWidth, s.y0 - halfWidth, s.x1 + halfWidth, s.y1 + halfWidth};
}

// A picture being drawn, in float pixels.
class Sketch {
public:
    Sketch(int width, int height, Paint background = {})
        : width_(width)
        , height_(height)
        , pixels_(static_cast<size_t>(width) * height, background)
    { }

    int width() const { return width_; }

    // Blends over what is there, so the order of calls is the order of layers.
    void paint(const Shape& s, const Paint& p)
    {
        cover(s, [&](Paint& dst, float coverage) { blend(dst, p, coverage); });
    }

    // Makes the shape transparent, edges partly.
    void cut(const Shape& s)
    {
        // Only alpha is lowered; the colour stays in the pixel. Paint laid on afterwards covers
        // the hole again, so cut before drawing what should show in it.
        cover(s, [](Paint& dst, float coverage) { dst.a *= 1.0f - coverage; });
    }

    // Paints every pixel with what `fn` says for its centre (gradients, glows).
    void each(const std::function<Paint(float, float)>& fn)
    {
        // Visits the whole picture and ignores shapes, so anything painted before is covered as
        // far as the alpha that fn returns.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                blend(at(x, y), fn(x + 0.5f, y + 0.5f), 1.0f);
    }

    // Rows go from top to bottom, four bytes a pixel in the order r, g, b, a, with alpha still
    // straight. Values are clamped before rounding, so an overshoot in a gradient cannot wrap
    // round a byte.
    Picture finish() const
    {
        Picture p {width_, height_, {}};
        p.rgba.reserve(pixels_.size() * 4);
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        for (const Paint& px : pixels_) {
            p.rgba.push_back(byte(px.r));
            p.rgba.push_back(byte(px.g));
            p.rgba.push_back(byte(px.b));
            p.rgba.push_back(byte(px.a));
        }
        return p;
    }

private:
    // Does not check its arguments; the loops in cover and each keep them inside the picture.
    Paint& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Calls fn with each pixel the shape touches and how much of it is covered. Shapes may hang
    // over the picture's edges, or miss it altogether, because the loop bounds are clamped to it.
    template <class Fn>
    void cover(const Shape& s, Fn&& fn)
    {
        // One pixel wider than the box on each side, since the soft edge reaches half a pixel
        // beyond the shape.
        const int x0 = std::max(0, static_cast<int>(std::floor(s.x0)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(s.y0)) - 1);
        const int x1 = std::min(width_, static_cast<int>(std::ceil(s.x1)) + 1);
        const int y1 = std::min(height_, static_cast<int>(std::ceil(s.y1)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The edge is spread over one pixel: distance -0.5 at a pixel's centre is full
                // cover, 0 is half and 0.5 is none. A straight edge on whole coordinates therefore
                // comes out sharp, the pixels beside it being exactly half a pixel in or out.
                const float coverage
                    = std::clamp(0.5f - s.distance(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
                if (coverage > 0.0f)
                    fn(at(x, y), coverage);
            }
    }

    static void blend(Paint& dst, const Paint& src, float coverage)
    {
        // Source over destination for straight alpha. The colours are weighted by alpha and
        // divided by the new alpha, so a half-transparent white on an empty pixel stays pure white
        // instead of turning grey; on opaque black it gives mid grey at full alpha.
        const float sa = src.a * coverage;
        const float a = sa + dst.a * (1.0f - sa);
        // Nothing visible is left, and the division below would be by zero.
        if (a <= 0.0f) {
            dst = {};
            return;
        }
        auto channel = [&](float s, float d) { return (s * sa + d * dst.a * (1.0f - sa)) / a; };
        dst = {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), a};
    }

    int width_;
    int height_;
    std::vector<Paint> pixels_;
};

// A repeatable sequence for the skyline, so the title looks the same on every run.
class Dice {
public:
    // The same seed gives the same sequence, so what is drawn depends on how many numbers were
    // taken before it and in which order.
    explicit Dice(uint32_t seed)
        : state_(seed)
    { }
    float next()
    {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition.
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the low 8 bits, which are the least random in such a sequence. The 24 bits left
        // fit a float exactly, so the result is at least 0 and always below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    float between(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    uint32_t state_;
};

// ---- plain pieces ----

Picture plainWhite()
{
    return Sketch(64, 64, white()).finish();
}

Picture panel()
{
    Sketch s(128, 128);
    const Shape body = roundedBox(1, 1, 127, 127, 18);
    s.paint(body, rgb(14, 16, 22, 0.78f));
    s.paint(outline(roundedBox(2, 2, 126, 126, 17), 0.75f), white(0.16f));
    return s.finish();
}

// Behind dark overlay text, so that it reads over the scope's black surround and the sky alike.
Picture label()
{
    Sketch s(128, 32);
    s.paint(roundedBox(1, 1, 127, 31, 10), rgb(236, 236, 230, 0.72f));
    return s.finish();
}

Picture crosshair()
{
    Sketch s(64, 64);
    // Each arm runs from 7 to 28 pixels from the centre, which leaves the aiming point itself
    // uncovered.
    const float c = 32, gap = 7, reach = 28;
    // A dark rim under the white lines keeps them visible on a bright sky.
    for (const float hw : {2.0f, 1.0f}) {
        // The wide dark pass comes first so that the white one lies on top. The threshold has to
        // stay between the two widths in the loop.
        const Paint p = hw > 1.5f ? black(0.55f) : white();
        s.paint(segment(c - reach, c, c - gap, c, hw), p);
        s.paint(segment(c + gap, c, c + reach, c, hw), p);
        s.paint(segment(c, c - reach, c, c - gap, hw), p);
        s.paint(segment(c, c + gap, c, c + reach, hw), p);
    }
    return s.finish();
}

// Four strokes between the crosshair's arms, white so that a tint gives its colour; the dark
// rim keeps it visible on a bright sky whatever the tint.
Picture hitMarker()
{
    Sketch s(64, 64);
    const float c = 32, from = 9, to = 21;
    for (const float hw : {2.6f, 1.6f}) {
        const Paint p = hw > 2.0f ? black(0.6f) : white();
        // The signs give the four diagonals, each stroke leading outwards from 9 to 21 pixels
        // along both axes.
        for (const float sx : {-1.0f, 1.0f})
            for (const float sy : {-1.0f, 1.0f})
                s.paint(segment(c + sx * from, c + sy * from, c + sx * to, c + sy * to, hw), p);
    }
    return s.finish();
}

Picture scope()
{
    const float size = 512, c = size / 2, r = 250;
    Sketch s(512, 512, black());
    // Opens the lens in the black square. It has to come before the darkening and the cross hairs,
    // which would otherwise be cut away with it.
    s.cut(circle(c, c, r));
    // The lens darkens towards its rim.
    s.each([&](float x, float y) {
        // 0 up to 48 pixels from the rim and 1 at the rim. Squared, it starts gently: half-way,
        // 226 pixels out, the black has alpha 0.2, and at the rim 0.8. Outside the lens the
        // picture is already opaque black and stays so.
        const float t = std::clamp((std::hypot(x - c, y - c) - (r - 48)) / 48.0f, 0.0f, 1.0f);
        return black(0.8f * t * t);
    });
    // Thin cross hairs with an open centre, heavy posts towards the rim.
    const float gap = 5, post = r * 0.62f;
    for (const float sign : {-1.0f, 1.0f}) {
        s.paint(segment(c + sign * gap, c, c + sign * post, c, 0.9f), black());
        s.paint(segment(c, c + sign * gap, c, c + sign * post, 0.9f), black());
        s.paint(segment(c + sign * post, c, c + sign * r, c, 5.0f), black());
        s.paint(segment(c, c + sign * post, c, c + sign * r, 5.0f), black());
        // Marks at every tenth of the radius, 25 to 125 pixels out, all of them on the thin part
        // of the hairs, since the posts start at 155.
        for (int k = 1; k <= 5; ++k) {
            const float d = sign * k * r * 0.1f;
            s.paint(circle(c + d, c, 3.2f), black());
            s.paint(circle(c, c + d, 3.2f), black());
        }
    }
    return s.finish();
}

Picture button()
{
    Sketch s(256, 96);
    s.paint(roundedBox(1, 1, 255, 95, 22), rgb(38, 44, 54, 0.9f));
    // A faint sheen over the upper half.
    s.paint(roundedBox(4, 4, 252, 48, 19), white(0.07f));
    s.paint(outline(roundedBox(2, 2, 254, 94, 21), 1.25f), white(0.6f));
    return s.finish();
}

Picture pad()
{
    Sketch s(256, 256);
    s.paint(circle(128, 128, 120), white(0.06f));
    s.paint(ring(128, 128, 120, 3), white(0.35f));
    s.paint(ring(128, 128, 30, 2), white(0.22f));
    return s.finish();
}

Picture knob()
{
    Sketch s(64, 64);
    s.paint(circle(32, 32, 29), black(0.5f));
    s.paint(circle(32, 32, 26), white());
    s.paint(ring(32, 32, 16, 1.5f), black(0.18f));
    return s.finish();
}

// What an unknown name gets: magenta and black squares that stand out in any screen.
Picture checker()
{
    Sketch s(64, 64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            s.paint(box(x * 8.0f, y * 8.0f, x * 8.0f + 8, y * 8.0f + 8),
                (x + y) % 2 ? black() : rgb(255, 0, 255));
    return s.finish();
}

// Under a dark label: "EQUIP" in black and "EQUIPED" in light grey both read on it.
Picture buttonAmber()
{
    Sketch s(256, 96);
    s.paint(roundedBox(1, 1, 255, 95, 22), rgb(176, 124, 40));
    s.paint(roundedBox(4, 4, 252, 48, 19), white(0.12f));
    s.paint(outline(roundedBox(2, 2, 254, 94, 21), 1.25f), rgb(250, 214, 140));
    return s.finish();
}

// ---- the shop: a coin and the rifles of the rack, side on ----

Picture coin()
{
    Sketch s(128, 128);
    s.paint(circle(64, 66, 58), rgb(150, 100, 16));
    s.paint(circle(64, 62, 56), rgb(242, 190, 52));
    s.paint(ring(64, 62, 42, 3), rgb(196, 140, 28));
    s.paint(circle(64, 62, 24), rgb(255, 214, 96));
    // A highlight along the upper left, from 105 to 165 degrees.
    s.paint(arc(64, 62, 48, 4, 105, 165), white(0.55f));
    return s.finish();
}

// The rifles below are given as plain lists of values, so the order of these fields must match
// theirs. The pictures are 512 by 200, and the muzzle must stay within that width.
struct RifleLook {
    Paint stock;
    Paint metal;
    // Where the barrel ends, and half its thickness, in picture pixels.
    float muzzle;
    float barrelHalf;
    // How far the magazine reaches below y = 112: a depth of 40 ends at 152.
    float magazineDepth;
    bool boltHandle;
    bool handguard;
    bool muzzleBrake;
    bool bipod;
    float scopeLength;
};

// Painted first, so that the receiver covers the front end of the stock.
void rifleStock(Sketch& s, const RifleLook& look)
{
    s.paint(roundedBox(14, 76, 44, 150, 8), look.stock);
    s.paint(triangle(40, 80, 160, 88, 40, 140), look.stock);
    s.paint(roundedBox(40, 84, 168, 120, 10), look.stock);
    s.paint(segment(172, 116, 160, 160, 11), look.stock);
    s.paint(roundedBox(10, 76, 20, 150, 4), black(0.6f));
}

void rifleAction(Sketch& s, const RifleLook& look)
{
    const Paint shine = white(0.18f);
    s.paint(roundedBox(150, 82, 304, 116, 6), look.metal);
    s.paint(box(154, 84, 300, 88), shine);
    // The barrel is centred on y = 99, and its shine takes the upper part whatever the thickness.
    s.paint(box(300, 99 - look.barrelHalf, look.muzzle, 99 + look.barrelHalf), look.metal);
    s.paint(box(300, 99 - look.barrelHalf, look.muzzle, 100 - look.barrelHalf * 0.4f), shine);
    if (look.handguard)
        s.paint(roundedBox(292, 82, 410, 114, 7), mix(look.metal, black(), 0.3f));
    if (look.muzzleBrake)
        s.paint(roundedBox(look.muzzle - 30, 86, look.muzzle, 112, 3), look.metal);
    s.paint(outline(roundedBox(170, 116, 206, 140, 9), 2.2f), look.metal);
    s.paint(roundedBox(212, 112, 250, 112 + look.magazineDepth, 4), mix(look.metal, black(), 0.4f));
    if (look.boltHandle) {
        s.paint(segment(286, 104, 300, 132, 4), look.metal);
        s.paint(circle(300, 134, 7), look.metal);
    }
    if (look.bipod) {
        // The legs are placed from the muzzle, so they move with the length of the barrel. Their
        // feet end at y = 186 plus the half width, inside the picture.
        s.paint(segment(look.muzzle - 110, 110, look.muzzle - 140, 186, 4.5f), look.metal);
        s.paint(segment(look.muzzle - 100, 110, look.muzzle - 70, 186, 4.5f), look.metal);
    }
}

void rifleScope(Sketch& s, const RifleLook& look)
{
    // The left end is fixed over the receiver and the length moves only the right end. The two
    // wide ends take 34 and 40 pixels, so a length above 74 is needed for the thin tube to show
    // between them.
    const float x0 = 168, x1 = x0 + look.scopeLength;
    const Paint body = rgb(34, 37, 44);
    // The mounts come first so that the tube lies over their tops.
    s.paint(box(x0 + 24, 66, x0 + 34, 84), body);
    s.paint(box(x1 - 34, 66, x1 - 24, 84), body);
    s.paint(roundedBox(x0, 50, x0 + 34, 76, 8), body);
    s.paint(roundedBox(x0 + 20, 56, x1 - 20, 72, 8), body);
    s.paint(roundedBox(x1 - 40, 46, x1, 78, 8), body);
    s.paint(box(x0 + 24, 58, x1 - 24, 61), white(0.22f));
    s.paint(outline(roundedBox(x0 + 20, 56, x1 - 20, 72, 8), 0.8f), white(0.2f));
    s.paint(roundedBox(x1 - 4, 50, x1 + 2, 74, 3), rgb(90, 150, 210));
}

Picture rifle(const RifleLook& look)
{
    Sketch s(512, 200);
    rifleStock(s, look);
    rifleAction(s, look);
    rifleScope(s, look);
    return s.finish();
}

// Wood and blued steel; a short magazine of five.
const RifleLook kBoltRifle {
    rgb(132, 80, 40), rgb(70, 76, 88), 470, 5, 20, true, false, false, false, 150};
// Black polymer, a long magazine of ten, no bolt to work.
const RifleLook kSemiRifle {
    rgb(58, 60, 66), rgb(100, 106, 114), 470, 5, 40, false, true, false, false, 130};
// Long, thick barrel with a brake, on a bipod.
const RifleLook kHeavyRifle {
    rgb(84, 92, 64), rgb(60, 64, 70), 500, 8, 26, true, false, true, true, 190};

// ---- round icon buttons: a dark disc with a white rim and a white sign ----

Sketch iconBase()
{
    // Each sign is drawn into this same 128-pixel frame and centred about (64, 64).
    Sketch s(128, 128);
    s.paint(circle(64, 64, 60), rgb(18, 20, 26, 0.55f));
    s.paint(ring(64, 64, 58, 2.5f), white(0.85f));
    return s;
}

// Open in the middle, where a button's label goes.
void reticleSign(Sketch& s)
{
    s.paint(ring(64, 64, 47, 3), white());
    for (const float sign : {-1.0f, 1.0f}) {
        s.paint(segment(64, 64 + sign * 40, 64, 64 + sign * 56, 3), white());
        s.paint(segment(64 + sign * 44, 64, 64 + sign * 56, 64, 3), white());
    }
}

void lungsSign(Sketch& s)
{
    s.paint(segment(64, 26, 64, 56, 3.5f), white());
    s.paint(segment(64, 56, 52, 64, 3), white());
    s.paint(segment(64, 56, 76, 64, 3), white());
    s.paint(roundedBox(32, 44, 58, 98, 13), white());
    s.paint(roundedBox(70, 44, 96, 98, 13), white());
}

void pauseSign(Sketch& s)
{
    s.paint(roundedBox(42, 36, 57, 92, 3), white());
    s.paint(roundedBox(71, 36, 86, 92, 3), white());
}

void eyeSign(Sketch& s)
{
    // Two circles of radius 44 with centres 60 apart overlap in a lens 28 high and about 64 wide.
    // The outline takes 3 pixels inwards, so a pupil of radius 11 just fills the height that is
    // left.
    const Shape lens = intersection(circle(64, 94, 44), circle(64, 34, 44));
    s.paint(outline(lens, 3), white());
    s.paint(circle(64, 64, 11), white());
}

void reloadSign(Sketch& s)
{
    const float c = 64, r = 28, end = 40;
    // Starts 60 degrees past the arrow and goes on to meet it after a full turn, which leaves the
    // gap from 40 to 100 degrees.
    s.paint(arc(c, c, r, 4, end + 60, end + 360), white());
    // The arrow head at the open end, pointing on round the circle into the gap.
    const float a = end * kPi / 180;
    const float ex = c + r * std::cos(a), ey = c - r * std::sin(a);
    // t points along the circle in the direction of growing angle and n outwards from its centre.
    // The tip lies 14 pixels ahead along t, and the base is 12 pixels to either side along n, set
    // back by 3 so that it overlaps the stroke.
    const float tx = -std::sin(a), ty = -std::cos(a);
    const float nx = std::cos(a), ny = -std::sin(a);
    s.paint(triangle(ex + tx * 14, ey + ty * 14, ex + nx * 12 - tx * 3, ey + ny * 12 - ty * 3,
                ex - nx * 12 - tx * 3, ey - ny * 12 - ty * 3),
        white());
}

void nextRifleSign(Sketch& s)
{
    s.paint(segment(30, 50, 104, 50, 3), white());
    s.paint(roundedBox(34, 46, 80, 60, 3), white());
    s.paint(triangle(24, 48, 42, 50, 24, 68), white());
    s.paint(box(52, 56, 60, 70), white());
    s.paint(roundedBox(50, 38, 72, 45, 3), white());
    s.paint(segment(40, 88, 82, 88, 3.5f), white());
    s.paint(triangle(80, 77, 98, 88, 80, 99), white());
}

// Both states share the box and cone; on adds two sound waves, off a cross in their place.
void speakerSign(Sketch& s, bool on)
{
    s.paint(box(30, 52, 48, 76), white());
    s.paint(triangle(44, 64, 70, 32, 70, 96), white());
    s.paint(box(44, 52, 56, 76), white());
    if (on) {
        s.paint(arc(70, 64, 16, 3.5f, -45, 45), white());
        s.paint(arc(70, 64, 30, 3.5f, -45, 45), white());
    } else {
        s.paint(segment(82, 52, 102, 76, 3.5f), white());
        s.paint(segment(82, 76, 102, 52, 3.5f), white());
    }
}

// Four slender triangles that meet at the centre; `waist` is half the width of each at its base.
void star(Sketch& s, float cx, float cy, float reach, float waist, const Paint& p)
{
    s.paint(triangle(cx, cy - reach, cx + waist, cy, cx - waist, cy), p);
    s.paint(triangle(cx, cy + reach, cx + waist, cy, cx - waist, cy), p);
    s.paint(triangle(cx - reach, cy, cx, cy - waist, cx, cy + waist), p);
    s.paint(triangle(cx + reach, cy, cx, cy - waist, cx, cy + waist), p);
}

void sparkleSign(Sketch& s, bool on)
{
    star(s, 58, 68, 34, 9, white(on ? 1.0f : 0.5f));
    star(s, 88, 38, 14, 4, white(on ? 1.0f : 0.5f));
    // Off is dimmed and also struck through, with a wider dark stroke below the white one to part
    // it from the star.
    if (!on) {
        s.paint(segment(34, 96, 96, 34, 6), black(0.6f));
        s.paint(segment(34, 96, 96, 34, 3.5f), white());
    }
}

// A thick rim that lies over an icon button's own: drawn in part, it is a gauge around the button.
Picture rimGauge()
{
    Sketch s(128, 128);
    // Spans 51.5 to 62.5 pixels from the centre and so hides the rim that iconBase draws from 55.5
    // to 60.5. The two must be changed together.
    s.paint(ring(64, 64, 57, 5.5f), white());
    return s.finish();
}

Picture icon(const std::function<void(Sketch&)>& sign)
{
    Sketch s = iconBase();
    sign(s);
    return s.finish();
}

// ---- the title: a dusk skyline seen through a scope ----

void duskSky(Sketch& s, float horizon)
{
    const Paint top = rgb(24, 18, 54), middle = rgb(140, 62, 92), low = rgb(250, 146, 70);
    s.each([=](float, float y) {
        // Runs from 0 at the top to 1 at the horizon and stays 1 below it. With the horizon at
        // 200, the middle colour is reached at y = 120.
        const float t = std::clamp(y / horizon, 0.0f, 1.0f);
        return t < 0.6f ? mix(top, middle, t / 0.6f) : mix(middle, low, (t - 0.6f) / 0.4f);
    });
}

void sun(Sketch& s, float cx, float cy, float r)
{
    s.each([=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        // The glow is even within the disc's radius and falls to about a third every 28 pixels
        // beyond it: alpha 0.45 at the rim, about 0.17 at 28 pixels out.
        return rgb(255, 200, 120, 0.45f * std::exp(-std::max(d - r, 0.0f) / 28.0f));
    });
    s.paint(circle(cx, cy, r), rgb(255, 214, 140));
}

void skyline(Sketch& s, float ground)
{
    // Each number taken moves all that follow, so adding, removing or reordering a draw below
    // changes the whole row of houses.
    Dice dice(20240611u);
    const Paint wall = rgb(16, 12, 28), lit = rgb(255, 214, 120);
    // Starts left of the picture so that the first house is cut by its edge. Each step is at least
    // 22 pixels wide, so the loop ends.
    for (float x = -6; x < s.width();) {
        const float w = dice.between(22, 50), h = dice.between(30, 104);
        const float top = ground - h;
        // Two pixels narrower than its step, which lets the sky show between neighbours.
        s.paint(box(x, top, x + w - 2, ground), wall);
        if (dice.next() < 0.3f)
            s.paint(box(x + w / 2 - 1, top - dice.between(8, 24), x + w / 2 + 1, top), wall);
        for (float wy = top + 6; wy < ground - 8; wy += 9)
            for (float wx = x + 4; wx < x + w - 8; wx += 7)
                if (dice.next() < 0.22f)
                    s.paint(box(wx, wy, wx + 3, wy + 4), lit);
        x += w;
    }
}

Picture title()
{
    const float ground = 256;
    Sketch s(512, 256);
    // Sky, sun, houses and scope go from back to front; the houses hide the lower part of the sun.
    duskSky(s, 200);
    sun(s, 352, 176, 30);
    skyline(s, ground);
    // The scope: a dark rim, a faint lens and thin cross hairs with a red centre.
    const float cx = 160, cy = 120, r = 72;
    s.paint(circle(cx, cy, r), white(0.06f));
    s.paint(ring(cx, cy, r, 5), rgb(8, 8, 14, 0.95f));
    s.paint(segment(cx - r, cy, cx - 6, cy, 1.2f), rgb(8, 8, 14, 0.9f));
    s.paint(segment(cx + 6, cy, cx + r, cy, 1.2f), rgb(8, 8, 14, 0.9f));
    s.paint(segment(cx, cy - r, cx, cy - 6, 1.2f), rgb(8, 8, 14, 0.9f));
    s.paint(segment(cx, cy + 6, cx, cy + r, 1.2f), rgb(8, 8, 14, 0.9f));
    s.paint(circle(cx, cy, 2.5f), rgb(230, 40, 30));
    return s.finish();
}

// ---- the desktop's icon: the title's scope over its dusk skyline, on a rounded tile ----

// Laid out on a 256-unit tile and drawn at any size: lines keep a visible width when small.
class IconLayout {
public:
    explicit IconLayout(int size)
        : scale_(size / kUnits)
    { }

    float operator()(float units) const { return units * scale_; }
    // At 256 pixels a half width of 1.6 stays 1.6; at 32 pixels it would be 0.2 and is raised to
    // 0.7.
    float line(float halfWidthUnits) const { return std::max(halfWidthUnits * scale_, kThinnest); }

private:
    static constexpr float kUnits = 256;
    // Half a line's width in pixels below which it fades to nothing.
    static constexpr float kThinnest = 0.7f;
    float scale_;
};

// {left, right, top} in units; the ground is the tile's bottom.
constexpr std::array<std::array<float, 3>, 9> kIconSkyline {
    {{0, 40, 170}, {40, 62, 148}, {62, 96, 182}, {96, 120, 160}, {120, 150, 176}, {150, 170, 138},
        {170, 206, 188}, {206, 228, 156}, {228, 256, 172}}};

// Expects an empty sketch. The tile is in pixels, already scaled, while the skyline's numbers are
// in units and go through u.
void iconSky(Sketch& s, const Shape& tile, const IconLayout& u)
{
    const Paint top = rgb(24, 18, 54), middle = rgb(140, 62, 92), low = rgb(250, 146, 70);
    const float horizon = u(196), sunX = u(190), sunY = u(180), sunR = u(20);
    s.each([=](float x, float y) {
        const float t = std::clamp(y / horizon, 0.0f, 1.0f);
        Paint sky = t < 0.55f ? mix(top, middle, t / 0.55f) : mix(middle, low, (t - 0.55f) / 0.45f);
        const float glow = std::exp(-std::max(std::hypot(x - sunX, y - sunY) - sunR, 0.0f) / u(30));
        // The glow is mixed into the colour instead of being painted as a layer, because alpha is
        // needed for the tile's edge.
        sky = mix(sky, rgb(255, 200, 120), 0.45f * glow);
        // The same soft edge that Sketch::cover gives, so the sky ends in the tile's rounded
        // corners and leaves the outside transparent.
        sky.a = std::clamp(0.5f - tile.distance(x, y), 0.0f, 1.0f);
        return sky;
    });
    s.paint(circle(sunX, sunY, sunR), rgb(255, 214, 140));
    Dice dice(20261224u);
    for (const auto& [left, right, roof] : kIconSkyline) {
        // Cut to the tile, as the outer houses reach the full width of 0 to 256 and would square
        // off its lower corners.
        s.paint(intersection(box(u(left), u(roof), u(right), u(256)), tile), rgb(16, 12, 28));
        // The loops count in units, not pixels, so the same windows are lit at every icon size.
        for (float wy = roof + 8; wy < 236; wy += 12)
            for (float wx = left + 5; wx < right - 8; wx += 9)
                if (dice.next() < 0.25f)
                    s.paint(box(u(wx), u(wy), u(wx + 4), u(wy + 5)), rgb(255, 214, 120));
    }
}

// Heavy posts towards the rim, thin hairs with an open centre, the red dot: the game's scope.
void iconScope(Sketch& s, const IconLayout& u)
{
    const float cx = u(128), cy = u(108), r = u(80), gap = u(10), post = r * 0.6f;
    const Paint dark = rgb(8, 8, 14, 0.95f);
    s.paint(circle(cx, cy, r), white(0.10f));
    // A thin light ring just outside the dark one, which ends at 88 units, sets the scope off from
    // the dark sky.
    s.paint(ring(cx, cy, r + u(10), u(1.5f)), white(0.55f));
    s.paint(ring(cx, cy, r, u(8)), dark);
    for (const float sign : {-1.0f, 1.0f}) {
        s.paint(segment(cx + sign * gap, cy, cx + sign * r, cy, u.line(1.6f)), dark);
        s.paint(segment(cx, cy + sign * gap, cx, cy + sign * r, u.line(1.6f)), dark);
        s.paint(segment(cx + sign * post, cy, cx + sign * r, cy, u.line(5)), dark);
        s.paint(segment(cx, cy + sign * post, cx, cy + sign * r, u.line(5)), dark);
    }
    // Never smaller than 1.5 pixels in radius, so the dot survives in the smallest icons.
    s.paint(circle(cx, cy, std::max(u(6), 1.5f)), rgb(230, 40, 30));
}

// ---- the rating prompt's stars and the promoted game's poster ----

// A gold star for a chosen one, a dark one with a light rim for the rest: told apart by more
// than colour.
Picture ratingStar(bool chosen)
{
    Sketch s(128, 128);
    const Shape star = fivePointStar(64, 68, 58, 24);
    s.paint(star, chosen ? rgb(255, 196, 40) : rgb(30, 34, 44, 0.85f));
    s.paint(outline(star, 2.5f), chosen ? rgb(150, 96, 10) : white(0.75f));
    return s.finish();
}

// Another game of ours, a sniper in the snow: a pale sky over white peaks, seen through a scope.
Picture promoPoster()
{
    Sketch s(512, 256);
    const Paint high = rgb(70, 120, 190), low = rgb(200, 222, 240);
    s.each([=](float, float y) { return mix(high, low, std::clamp(y / 180.0f, 0.0f, 1.0f)); });
    // The mountains' feet lie beyond both sides of the picture, and the snow field painted later
    // hides their base line.
    s.paint(triangle(-40, 256, 150, 70, 340, 256), rgb(120, 140, 170));
    s.paint(triangle(180, 256, 360, 40, 560, 256), rgb(150, 166, 196));
    // Each cap shares its tip with the mountain under it, so moving a peak means moving both
    // triangles.
    s.paint(triangle(150, 70, 122, 100, 182, 104), white());
    s.paint(triangle(360, 40, 326, 84, 400, 90), white());
    s.paint(box(0, 214, 512, 256), rgb(236, 242, 250));
    const float cx = 360, cy = 130, r = 70;
    s.paint(circle(cx, cy, r), white(0.12f));
    s.paint(ring(cx, cy, r, 5), rgb(10, 14, 24, 0.95f));
    s.paint(segment(cx - r, cy, cx - 6, cy, 1.4f), rgb(10, 14, 24, 0.9f));
    s.paint(segment(cx + 6, cy, cx + r, cy, 1.4f), rgb(10, 14, 24, 0.9f));
    s.paint(segment(cx, cy - r, cx, cy - 6, 1.4f), rgb(10, 14, 24, 0.9f));
    s.paint(segment(cx, cy + 6, cx, cy + r, 1.4f), rgb(10, 14, 24, 0.9f));
    s.paint(circle(cx, cy, 2.5f), rgb(230, 40, 30));
    return s.finish();
}

// ---- stage pictures: the stage's target standing in front of its street ----

struct StageLook {
    // Filled in this order by the rows below; a row with only three colours keeps the default
    // hair.
    Paint shirt;
    Paint trousers;
    Paint backdrop;
    // Brown unless the briefing tells the target by his hair.
    Paint hair = rgb(50, 36, 26);
};

// One row a stage: the target is told apart by the colour of its clothes.
const std::array<StageLook, 20> kStageLooks {{
    {rgb(200, 40, 40), rgb(40, 44, 60), rgb(92, 120, 160)},
    {rgb(40, 110, 210), rgb(60, 50, 40), rgb(150, 120, 96)},
    {rgb(60, 160, 70), rgb(30, 30, 34), rgb(110, 140, 170)},
    {rgb(240, 200, 40), rgb(50, 60, 90), rgb(120, 110, 140)},
    {rgb(150, 60, 180), rgb(70, 70, 70), rgb(170, 150, 110)},
    {rgb(240, 130, 30), rgb(30, 40, 70), rgb(90, 130, 120)},
    {rgb(30, 180, 180), rgb(90, 60, 40), rgb(160, 110, 110), rgb(200, 50, 14)},
    {rgb(240, 240, 240), rgb(20, 20, 24), rgb(80, 90, 120)},
    {rgb(40, 40, 44), rgb(120, 110, 90), rgb(180, 160, 130), rgb(200, 50, 14)},
    {rgb(230, 90, 150), rgb(40, 40, 60), rgb(100, 140, 110)},
    {rgb(130, 90, 50), rgb(50, 70, 50), rgb(140, 160, 190)},
    {rgb(120, 200, 60), rgb(60, 40, 60), rgb(150, 100, 80)},
    {rgb(20, 50, 120), rgb(150, 140, 120), rgb(170, 140, 100)},
    {rgb(180, 30, 70), rgb(200, 190, 170), rgb(90, 110, 140)},
    {rgb(90, 110, 60), rgb(60, 50, 30), rgb(190, 170, 140)},
    {rgb(250, 170, 170), rgb(70, 90, 130), rgb(110, 100, 130)},
    {rgb(100, 100, 110), rgb(30, 30, 30), rgb(200, 150, 90)},
    {rgb(0, 130, 110), rgb(110, 60, 40), rgb(120, 150, 180)},
    {rgb(200, 170, 110), rgb(90, 40, 30), rgb(80, 100, 90)},
    {rgb(160, 0, 0), rgb(10, 10, 10), rgb(60, 50, 80)},
}};

void backdrop(Sketch& s, const Paint& sky)
{
    // All the colours of the street are derived from the one sky colour, so a stage needs only
    // that to look different.
    const Paint high = mix(sky, white(), 0.25f);
    const Paint ground = mix(sky, black(), 0.55f);
    // The ground starts at y = 200, where the houses end as well.
    s.each([=](float, float y) { return y < 200 ? mix(high, sky, y / 200.0f) : ground; });
    const Paint houses = mix(sky, black(), 0.35f);
    s.paint(box(0, 120, 60, 200), houses);
    s.paint(box(66, 150, 120, 200), houses);
    s.paint(box(196, 100, 256, 200), houses);
}

void figure(Sketch& s, const StageLook& look)
{
    const Paint skin = rgb(224, 178, 140), shadow = black(0.25f);
    s.paint(roundedBox(80, 240, 176, 252, 6), shadow);
    s.paint(roundedBox(98, 176, 125, 248, 8), look.trousers);
    s.paint(roundedBox(131, 176, 158, 248, 8), look.trousers);
    s.paint(segment(92, 112, 78, 178, 10), look.shirt);
    s.paint(segment(164, 112, 178, 178, 10), look.shirt);
    s.paint(circle(78, 182, 8), skin);
    s.paint(circle(178, 182, 8), skin);
    // The shirt comes after the legs and arms so that it hides their upper ends; the neck and head
    // then go over the shirt.
    s.paint(roundedBox(90, 100, 166, 190, 18), look.shirt);
    s.paint(box(120, 88, 136, 104), skin);
    s.paint(circle(128, 72, 24), skin);
    // A cap one pixel larger than the head, so that no skin shows round it, ending at y = 66 above
    // the face.
    s.paint(intersection(circle(128, 72, 25), box(100, 40, 156, 66)), look.hair);
}

// The stage whose target is told apart by what he carries as well: the courier's briefcase.
constexpr int kBriefcaseStage = 2;

// A brown leather briefcase hanging from the figure's right hand, on the picture's left.
void briefcase(Sketch& s)
{
    const Paint leather = rgb(92, 51, 23);
    // The handle is centred under the hand at x = 78. Its lower part is hidden by the case, which
    // is painted next.
    s.paint(outline(roundedBox(71, 184, 85, 194, 4), 1.5f), mix(leather, black(), 0.35f));
    s.paint(roundedBox(56, 192, 100, 224, 3), leather);
    s.paint(box(75, 198, 81, 203), rgb(205, 175, 90));
}

// The index must be one that stageIndex accepted, since the row is looked up without a check. It
// counts from 0, so "stage2" is the third row.
Picture stage(int index)
{
    const StageLook& look = kStageLooks[static_cast<size_t>(index)];
    Sketch s(256, 256);
    backdrop(s, look.backdrop);
    figure(s, look);
    if (index == kBriefcaseStage)
        briefcase(s);
    return s.finish();
}

// "stage<N>" for a stage the game has, written without leading zeros; -1 otherwise.
int stageIndex(const std::string& name)
{
    constexpr std::string_view prefix = "stage";
    // A bare "stage" is refused here too, so there is at least one character to look at below.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    // One spelling for each stage: "stage0" is good, "stage07" is not.
    if (*first == '0' && last - first > 1)
        return -1;
    int index = -1;
    const auto [end, ec] = std::from_chars(first, last, index);
    // The whole rest must be a number within the table: "stage3x" stops before the end, "stage-3"
    // is negative, a number too long for an int sets ec, and "stage20" is one past the last row.
    // The limit follows the size of kStageLooks.
    if (ec != std::errc() || end != last || index < 0
        || index >= static_cast<int>(kStageLooks.size()))
        return -1;
    return index;
}

// Built once, on the first call, and shared by make and known. It holds functions, not pictures,
// so looking up a name draws nothing.
const std::map<std::string, std::function<Picture()>, std::less<>>& makers()
{
    static const std::map<std::string, std::function<Picture()>, std::less<>> table {
        {"white", plainWhite},
        {"panel", panel},
        {"label", label},
        {"crosshair", crosshair},
        {"hit_marker", hitMarker},
        {"scope", scope},
        {"button", button},
        {"button_amber", buttonAmber},
        {"coin", coin},
        {"rifle_bolt", [] { return rifle(kBoltRifle); }},
        {"rifle_semi", [] { return rifle(kSemiRifle); }},
        {"rifle_heavy", [] { return rifle(kHeavyRifle); }},
        {"button_fire", [] { return icon(reticleSign); }},
        {"button_breath", [] { return icon(lungsSign); }},
        {"breath_gauge", rimGauge},
        {"button_pause", [] { return icon(pauseSign); }},
        {"button_vision", [] { return icon(eyeSign); }},
        {"button_reload", [] { return icon(reloadSign); }},
        {"button_next_rifle", [] { return icon(nextRifleSign); }},
        {"pad", pad},
        {"knob", knob},
        {"title", title},
        {"sound_on", [] { return icon([](Sketch& s) { speakerSign(s, true); }); }},
        {"sound_off", [] { return icon([](Sketch& s) { speakerSign(s, false); }); }},
        {"fx_on", [] { return icon([](Sketch& s) { sparkleSign(s, true); }); }},
        {"fx_off", [] { return icon([](Sketch& s) { sparkleSign(s, false); }); }},
        {"star_on", [] { return ratingStar(true); }},
        {"star_off", [] { return ratingStar(false); }},
        {"promo_arctic", promoPoster},
    };
    return table;
}

} // namespace

// Draws the picture anew on each call, so a caller that needs it often should keep the result. A
// name that is neither a stage nor in the table still gives a picture, the checkerboard.
Picture Pictures::make(const std::string& name)
{
    if (const int index = stageIndex(name); index >= 0)
        return stage(index);
    const auto& table = makers();
    if (const auto it = table.find(name); it != table.end())
        return it->second();
    return checker();
}

// `size` is the side in pixels. The tile stands 6 units in from each edge, and the scope is drawn
// last, over the sky and houses.
Picture Pictures::appIcon(int size)
{
    const IconLayout u(size);
    Sketch s(size, size);
    const Shape tile = roundedBox(u(6), u(6), u(250), u(250), u(44));
    iconSky(s, tile, u);
    iconScope(s, u);
    return s.finish();
}

// True exactly for the names that make answers with a picture of their own; it draws nothing to
// find out.
bool Pictures::known(const std::string& name)
{
    return stageIndex(name) >= 0 || makers().count(name) > 0;
}
