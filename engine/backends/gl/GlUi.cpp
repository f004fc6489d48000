#include "engine/backends/gl/GlUi.h"

#include "engine/Engine.h"
#include "engine/backends/gl/FontAtlas.h"
#include "engine/backends/gl/GlProgram.h"
#include "engine/core/Log.h"
#include "engine/render/Pictures.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDrawOrder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A machine that has one of the pair usually has the other; text in bold beats no text.
constexpr const char* kSpareFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Enough to tell what went wrong without filling the log at 60 frames a second.
constexpr int kMaxErrorReports = 8;

// Pictures with rounded corners, drawn in nine pieces so that a long panel keeps round corners:
// the border, in picture pixels, that is not stretched.
constexpr std::array<std::pair<std::string_view, int>, 2> kSlicedBorders {
    {{"panel", 22}, {"button", 26}}};

int slicedBorder(std::string_view name)
{
    for (const auto& [n, border] : kSlicedBorders)
        if (n == name)
            return border;
    return 0;
}

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 vUv;
out vec4 vColor;
void main()
{
    vUv = uv;
    vColor = color;
    gl_Position = vec4(position.x / screen.x * 2.0 - 1.0, 1.0 - position.y / screen.y * 2.0, 0.0, 1.0);
}
)";

// Pictures are RGBA; the font atlas is one channel read as (1, 1, 1, coverage) through its
// swizzle, so one shader draws both.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
out vec4 fragColor;
void main()
{
    fragColor = texture(image, vUv) * vColor;
}
)";

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

struct UvBox {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;

    struct Point {
        float u, v;
    };
};

Color scaled(const Color& c, const Color& by)
{
    return {c.r * by.r, c.g * by.g, c.b * by.b, c.a * by.a};
}

// Quads in drawing order, in runs of one texture: a run is one draw call.
class QuadBatch {
public:
    struct Run {
        GLuint texture;
        GLint first;
        GLsizei count;
    };

    void clear()
    {
        vertices_.clear();
        runs_.clear();
    }

    void add(GLuint texture, const Rect& at, const UvBox& uv, const Color& color)
    {
        if (at.width <= 0 || at.height <= 0 || color.a <= 0)
            return;
        const float x1 = at.x + at.width, y1 = at.y + at.height;
        const std::array<Point, 4> corners {{{at.x, at.y, uv.u0, uv.v0}, {x1, at.y, uv.u1, uv.v0},
            {x1, y1, uv.u1, uv.v1}, {at.x, y1, uv.u0, uv.v1}}};
        addTriangle(texture, {corners[0], corners[1], corners[2]}, color);
        addTriangle(texture, {corners[0], corners[2], corners[3]}, color);
    }

    // A corner of a triangle: where on the screen, and where in the picture.
    struct Point {
        float x, y, u, v;
    };

    void addTriangle(GLuint texture, const std::array<Point, 3>& points, const Color& color)
    {
        if (color.a <= 0)
            return;
        if (runs_.empty() || runs_.back().texture != texture)
            runs_.push_back({texture, static_cast<GLint>(vertices_.size()), 0});
        auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        const uint8_t r = byte(color.r), g = byte(color.g), b = byte(color.b), a = byte(color.a);
        for (const Point& p : points)
            vertices_.push_back({p.x, p.y, p.u, p.v, r, g, b, a});
        runs_.back().count += 3;
    }

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
};

// Where a ray from the centre of the unit square at `angle` (radians clockwise from straight
// up, with y growing downwards) leaves it.
UvBox::Point edgePoint(float angle)
{
    const float dx = std::sin(angle), dy = -std::cos(angle);
    const float reach = 0.5f / std::max(std::abs(dx), std::abs(dy));
    return {0.5f + dx * reach, 0.5f + dy * reach};
}

// The edge of the unit square from twelve o'clock clockwise through `fill` of a turn, with every
// corner passed on the way: with the centre, the fan of triangles that covers the filled sector.
std::vector<UvBox::Point> radialEdge(float fill)
{
    constexpr float kTurn = 6.28318530718f;
    const float end = fill * kTurn;
    std::vector<UvBox::Point> edge {edgePoint(0.0f)};
    for (const float corner : {0.125f, 0.375f, 0.625f, 0.875f})
        if (corner * kTurn < end)
            edge.push_back(edgePoint(corner * kTurn));
    edge.push_back(edgePoint(end));
    return edge;
}

Overlay::Align alignFromName(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, Overlay::Align>, 9> names {{
        {"UpperLeft", Overlay::Align::UpperLeft},
        {"UpperCenter", Overlay::Align::UpperCenter},
        {"UpperRight", Overlay::Align::UpperRight},
        {"MiddleLeft", Overlay::Align::MiddleLeft},
        {"MiddleCenter", Overlay::Align::MiddleCenter},
        {"MiddleRight", Overlay::Align::MiddleRight},
        {"LowerLeft", Overlay::Align::LowerLeft},
        {"LowerCenter", Overlay::Align::LowerCenter},
        {"LowerRight", Overlay::Align::LowerRight},
    }};
    for (const auto& [n, align] : names)
        if (n == name)
            return align;
    return Overlay::Align::MiddleCenter;
}

GLuint makeTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

// Without mipmaps: the pictures are made for the size they are drawn at, and making the smaller
// levels cost llvmpipe tens of milliseconds at start-up.
GLuint pictureTexture(const Picture& picture)
{
    const GLuint texture = makeTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA,
        GL_UNSIGNED_BYTE, picture.rgba.data());
    return texture;
}

// A picture is looked at in kCells by kCells cells; a clear cell is one that every filtered
// read of it finds fully transparent (its texels and a texel round them), so that drawing it
// changes no pixel. The scope's lens is mostly clear: skipping it spares a software rasterizer
// a blend over most of the screen. Cells of a few texels follow its thin cross hairs and round
// rim closely; the quads they make cost far less than the blended pixels they spare.
constexpr int kCells = 64;

bool cellIsClear(const Picture& picture, int cellX, int cellY)
{
    const int x0 = std::max(cellX * picture.width / kCells - 1, 0);
    const int x1 = std::min((cellX + 1) * picture.width / kCells + 1, picture.width);
    const int y0 = std::max(cellY * picture.height / kCells - 1, 0);
    const int y1 = std::min((cellY + 1) * picture.height / kCells + 1, picture.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4 + 3] != 0)
                return false;
    return true;
}

// Row by row; empty when no cell is clear, so that such a picture is drawn whole.
std::vector<bool> clearCells(const Picture& picture)
{
    std::vector<bool> clear(kCells * kCells);
    bool any = false;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            clear[y * kCells + x] = cellIsClear(picture, x, y);
            any = any || clear[y * kCells + x];
        }
    return any ? clear : std::vector<bool> {};
}

GLuint fontTexture(const FontAtlas& font)
{
    const GLuint texture = makeTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.width(), font.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
        font.pixels().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return texture;
}

// The switches the UI pass changes, put back afterwards for whoever draws next.
class SavedState {
public:
    SavedState()
        : depth_(glIsEnabled(GL_DEPTH_TEST))
        , cull_(glIsEnabled(GL_CULL_FACE))
        , blend_(glIsEnabled(GL_BLEND))
        , scissor_(glIsEnabled(GL_SCISSOR_TEST))
    { }
    ~SavedState()
    {
        set(GL_DEPTH_TEST, depth_);
        set(GL_CULL_FACE, cull_);
        set(GL_BLEND, blend_);
        set(GL_SCISSOR_TEST, scissor_);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    static void set(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

    GLboolean depth_, cull_, blend_, scissor_;
};

class GlUiImpl final : public GlUi {
public:
    explicit GlUiImpl(Log& log)
        : log_(log)
    { }
    ~GlUiImpl() override;

    bool init(std::string& error);
    void draw(Engine& engine, const glm::ivec2& size) override;
    int draws() const override { return draws_; }

private:
    struct Texture {
        GLuint id = 0;
        int width = 1, height = 1;
        int border = 0; // of a sliced picture
        // clearCells of the picture.
        std::vector<bool> clear;
    };

    void loadFont();
    const Texture& texture(const std::string& name);
    // The picture stretched over `rect` and cut at `fill` of its width; an empty name is plain
    // colour.
    void addPicture(
        const ImageAsset& image, const Rect& rect, const Color& tint, float fill = 1.0f);
    void addSliced(const Texture& t, const Rect& rect, const Color& tint, float right);
    // The cells that are not clear, a quad for each run of them along a row.
    void addUnclear(const Texture& t, const Rect& rect, const Color& tint, float right);
    // The picture stretched over `rect`, only the sector of `fill` of a turn from twelve o'clock.
    void addRadial(const ImageAsset& image, const Rect& rect, const Color& tint, float fill);

    void addLayers(const Scene& scene, const Overlay& overlay);
    void addObject(SceneObject& o);
    void addBehaviour(Behaviour& b, const Rect& rect);
    void addImage(const UiImage& image, const Rect& rect);
    void addButton(const UiButton& button, const Rect& rect);
    void addSlider(const UiSlider& slider, const Rect& rect);
    void addText(std::string_view text, float pixelSize, const Rect& rect, Overlay::Align align,
        const Color& color);
    void addOverlay(const Overlay& overlay);

    void submit();
    void reportErrors();

    Log& log_;
    GlProgram program_;
    GLint screenUniform_ = -1;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::unique_ptr<FontAtlas> font_;
    GLuint fontTexture_ = 0;
    std::unordered_map<std::string, Texture> textures_;
    QuadBatch batch_;
    glm::ivec2 screen_ {0, 0};
    int draws_ = 0;
    int errorReports_ = 0;
};

GlUiImpl::~GlUiImpl()
{
    for (const auto& [name, texture] : textures_)
        glDeleteTextures(1, &texture.id);
    glDeleteTextures(1, &fontTexture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

bool GlUiImpl::init(std::string& error)
{
    if (!program_.build("UI", kVertexShader, kFragmentShader, log_, error))
        return false;
    screenUniform_ = program_.uniform("screen");
    glUseProgram(program_.id());
    glUniform1i(program_.uniform("image"), 0);
    glUseProgram(0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(
        0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(
        1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
        reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    loadFont();
    reportErrors();
    return true;
}

void GlUiImpl::loadFont()
{
    std::string error;
    font_ = FontAtlas::load(kFontPath, error);
    if (!font_) {
        std::string spareError;
        font_ = FontAtlas::load(kSpareFontPath, spareError);
        if (!font_) {
            log_.write("GlUi: " + error + "; texts are not drawn");
            return;
        }
        log_.write("GlUi: " + error + "; using " + kSpareFontPath);
    }
    fontTexture_ = fontTexture(*font_);
}

const GlUiImpl::Texture& GlUiImpl::texture(const std::string& name)
{
    if (const auto it = textures_.find(name); it != textures_.end())
        return it->second;
    if (!Pictures::known(name))
        log_.write("GlUi: no picture called '" + name + "'; drawing a placeholder");
    const Picture picture = Pictures::make(name);
    const Texture made {pictureTexture(picture), picture.width, picture.height, slicedBorder(name),
        clearCells(picture)};
    return textures_.emplace(name, made).first->second;
}

void GlUiImpl::addPicture(const ImageAsset& image, const Rect& rect, const Color& tint, float fill)
{
    const Texture& t = texture(image.empty() ? "white" : image.name);
    const float right = rect.x + rect.width * fill;
    if (t.border > 0) {
        addSliced(t, rect, tint, right);
        return;
    }
    if (!t.clear.empty()) {
        addUnclear(t, rect, tint, right);
        return;
    }
    batch_.add(t.id, {rect.x, rect.y, right - rect.x, rect.height}, {0, 0, fill, 1}, tint);
}

void GlUiImpl::addUnclear(const Texture& t, const Rect& rect, const Color& tint, float right)
{
    const float cellWidth = rect.width / kCells, cellHeight = rect.height / kCells;
    const float cellUv = 1.0f / kCells;
    for (int row = 0; row < kCells; ++row) {
        for (int first = 0; first < kCells;) {
            if (t.clear[row * kCells + first]) {
                ++first;
                continue;
            }
            int end = first;
            while (end < kCells && !t.clear[row * kCells + end])
                ++end;
            const float x0 = rect.x + first * cellWidth;
            const float x1 = std::min(rect.x + end * cellWidth, right);
            if (x1 > x0)
                batch_.add(t.id, {x0, rect.y + row * cellHeight, x1 - x0, cellHeight},
                    {first * cellUv, row * cellUv, (x1 - rect.x) / rect.width, (row + 1) * cellUv},
                    tint);
            first = end;
        }
    }
}

// Corners keep the size they would have on a square of the rectangle's shorter side.
void GlUiImpl::addSliced(const Texture& t, const Rect& rect, const Color& tint, float right)
{
    const float corner = t.border * std::min(rect.width, rect.height) / std::min(t.width, t.height);
    const std::array<float, 4> xs {
        rect.x, rect.x + corner, rect.x + rect.width - corner, rect.x + rect.width};
    const std::array<float, 4> ys {
        rect.y, rect.y + corner, rect.y + rect.height - corner, rect.y + rect.height};
    const float bu = static_cast<float>(t.border) / t.width,
                bv = static_cast<float>(t.border) / t.height;
    const std::array<float, 4> us {0, bu, 1 - bu, 1};
    const std::array<float, 4> vs {0, bv, 1 - bv, 1};
    for (size_t row = 0; row < 3; ++row)
        for (size_t col = 0; col < 3; ++col) {
            const float x0 = xs[col], x1 = std::min(xs[col + 1], right);
            if (x1 <= x0)
                continue;
            const float u1 = us[col] + (us[col + 1] - us[col]) * (x1 - x0) / (xs[col + 1] - x0);
            batch_.add(t.id, {x0, ys[row], x1 - x0, ys[row + 1] - ys[row]},
                {us[col], vs[row], u1, vs[row + 1]}, tint);
        }
}

void GlUiImpl::addRadial(const ImageAsset& image, const Rect& rect, const Color& tint, float fill)
{
    if (fill <= 0.0f)
        return;
    const GLuint id = texture(image.empty() ? "white" : image.name).id;
    const auto at = [&](UvBox::Point p) {
        return QuadBatch::Point {rect.x + p.u * rect.width, rect.y + p.v * rect.height, p.u, p.v};
    };
    const std::vector<UvBox::Point> edge = radialEdge(fill);
    for (size_t i = 0; i + 1 < edge.size(); ++i)
        batch_.addTriangle(id, {at({0.5f, 0.5f}), at(edge[i]), at(edge[i + 1])}, tint);
}

void GlUiImpl::draw(Engine& engine, const glm::ivec2& size)
{
    draws_ = 0;
    batch_.clear();
    screen_ = size;
    if (size.x <= 0 || size.y <= 0)
        return;
    if (const Scene* scene = engine.scene())
        addLayers(*scene, engine.overlay());
    else
        addOverlay(engine.overlay());
    submit();
    reportErrors();
}

void GlUiImpl::addLayers(const Scene& scene, const Overlay& overlay)
{
    for (const UiDrawOrder::Layer& layer : UiDrawOrder::of(scene).layers) {
        if (layer.isOverlay())
            addOverlay(overlay);
        else
            for (SceneObject* o : layer.objects)
                addObject(*o);
    }
}

void GlUiImpl::addObject(SceneObject& o)
{
    bool placed = false;
    Rect rect;
    for (size_t i = 0; i < o.behaviourCount(); ++i) {
        Behaviour& b = o.behaviour(i);
        if (!b.alive() || !b.enabled())
            continue;
        if (!placed) {
            rect = UiLayout::rectOf(o, screen_);
            placed = true;
        }
        addBehaviour(b, rect);
    }
}

void GlUiImpl::addBehaviour(Behaviour& b, const Rect& rect)
{
    if (const auto* image = dynamic_cast<const UiImage*>(&b))
        addImage(*image, rect);
    else if (const auto* button = dynamic_cast<const UiButton*>(&b))
        addButton(*button, rect);
    else if (const auto* slider = dynamic_cast<const UiSlider*>(&b))
        addSlider(*slider, rect);
    else if (const auto* text = dynamic_cast<const UiText*>(&b))
        addText(text->text, text->fontSize * UiLayout::scaleOf(b.object(), screen_), rect,
            alignFromName(text->alignment), text->color);
}

void GlUiImpl::addImage(const UiImage& image, const Rect& rect)
{
    if (image.fillMethod == "radial")
        addRadial(image.picture, rect, image.color, image.fillAmount());
    else
        addPicture(image.picture, rect, image.color, image.fillAmount());
}

void GlUiImpl::addButton(const UiButton& button, const Rect& rect)
{
    const Color tint = button.interactable ? Color::white() : Color {0.55f, 0.55f, 0.55f, 0.6f};
    // Without a picture of its own, a button on an object with a UiImage looks like that image.
    if (!button.picture.empty() || !button.object().getBehaviour<UiImage>())
        addPicture(button.picture.empty() ? ImageAsset {"button"} : button.picture, rect, tint);
    if (button.label.empty() || !font_)
        return;
    float pixels = rect.height * 0.3f;
    const float room = rect.width * 0.72f, wide = font_->width(button.label, pixels);
    if (wide > room)
        pixels *= room / wide;
    // A soft shadow keeps the label readable over light pictures and icons.
    const float drop = std::max(1.0f, pixels / 16.0f);
    addText(button.label, pixels, {rect.x + drop, rect.y + drop, rect.width, rect.height},
        Overlay::Align::MiddleCenter, scaled({0, 0, 0, 0.6f}, tint));
    addText(button.label, pixels, rect, Overlay::Align::MiddleCenter, tint);
}

// A slider taller than wide runs from minValue at the bottom to maxValue at the top; otherwise
// from the left to the right.
void GlUiImpl::addSlider(const UiSlider& slider, const Rect& rect)
{
    const float range = slider.maxValue - slider.minValue;
    const float t = range > 0 ? (slider.value() - slider.minValue) / range : 0.0f;
    const GLuint white = texture("white").id, knobPicture = texture("knob").id;
    const Color track {1, 1, 1, 0.25f}, filled {1, 1, 1, 0.7f};
    if (UiSlider::isVertical(rect)) {
        const float knob = rect.width, thick = std::max(3.0f, rect.width * 0.22f);
        const float x = rect.x + (rect.width - thick) / 2;
        const float centre
            = rect.y + rect.height - knob / 2 - t * std::max(rect.height - knob, 0.0f);
        batch_.add(white, {x, rect.y, thick, rect.height}, {}, track);
        batch_.add(white, {x, centre, thick, rect.y + rect.height - centre}, {}, filled);
        batch_.add(knobPicture, {rect.x, centre - knob / 2, knob, knob}, {}, Color::white());
    } else {
        const float knob = rect.height, thick = std::max(3.0f, rect.height * 0.22f);
        const float y = rect.y + (rect.height - thick) / 2;
        const float centre = rect.x + knob / 2 + t * std::max(rect.width - knob, 0.0f);
        batch_.add(white, {rect.x, y, rect.width, thick}, {}, track);
        batch_.add(white, {rect.x, y, centre - rect.x, thick}, {}, filled);
        batch_.add(knobPicture, {centre - knob / 2, rect.y, knob, knob}, {}, Color::white());
    }
}

void GlUiImpl::addText(std::string_view text, float pixelSize, const Rect& rect,
    Overlay::Align align, const Color& color)
{
    if (!font_)
        return;
    for (const FontAtlas::Quad& q : font_->layout(text, pixelSize, rect, align))
        batch_.add(
            fontTexture_, {q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, {q.u0, q.v0, q.u1, q.v1}, color);
}

// Pictures first: labels are what the player reads, over a scope or a fade.
void GlUiImpl::addOverlay(const Overlay& overlay)
{
    for (const Overlay::Picture& p : overlay.pictures())
        addPicture(p.image, p.rect, p.tint);
    for (const Overlay::Label& l : overlay.labels()) {
        // A label's skin is the picture behind it.
        if (!l.style.skin.empty())
            addPicture({l.style.skin}, l.rect, Color::white());
        addText(l.text, static_cast<float>(l.style.fontSize), l.rect, l.style.align, l.style.color);
    }
}

void GlUiImpl::submit()
{
    if (batch_.runs().empty())
        return;
    const SavedState saved;
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glUseProgram(program_.id());
    glUniform2f(screenUniform_, static_cast<float>(screen_.x), static_cast<float>(screen_.y));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::vector<Vertex>& vertices = batch_.vertices();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
        vertices.data(), GL_STREAM_DRAW);
    for (const QuadBatch::Run& run : batch_.runs()) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
        ++draws_;
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

void GlUiImpl::reportErrors()
{
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (errorReports_ > kMaxErrorReports)
            continue;
        ++errorReports_;
        std::array<char, 96> line {};
        if (errorReports_ > kMaxErrorReports)
            std::snprintf(line.data(), line.size(), "GlUi: more OpenGL errors; no longer logged");
        else
            std::snprintf(line.data(), line.size(), "GlUi: OpenGL error 0x%04x in the UI pass",
                static_cast<unsigned>(e));
        log_.write(line.data());
    }
}

} // namespace

std::unique_ptr<GlUi> GlUi::create(Log& log, std::string& error)
{
    auto ui = std::make_unique<GlUiImpl>(log);
    if (!ui->init(error))
        return nullptr;
    return ui;
}
