#include "engine/render/Renderer.h"

#include "engine/Engine.h"
#include "engine/backends/gl/GlMeshes.h"
#include "engine/backends/gl/GlProgram.h"
#include "engine/backends/gl/GlUi.h"
#include "engine/backends/gl/RenderShaders.h"
#include "engine/backends/gl/SceneDrawList.h"
#include "engine/core/Log.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Overlay.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxLights = 8;
// The world layer: lines belong to it.
constexpr int kWorldLayer = 0;
constexpr float kNoSceneGrey = 0.12f;
// Night vision's scan lines: bands of this share of the screen's height, two pixels at least.
constexpr float kScanBandsPerScreen = 270.0f;

glm::vec3 rgb(const Color& c)
{
    return {c.r, c.g, c.b};
}

// The world is never drawn at fewer rows than this, whatever the render scale: a man at 400 m
// through the full zoom is then still a few pixels wide, enough to aim at. A small window draws
// its world at its own size, or near it.
constexpr float kFewestWorldRows = 360.0f;

// The mesh shader's variants: with or without a facade's painting, and with or without point
// lights.
constexpr size_t kMeshVariants = 4;

constexpr size_t meshVariant(bool facade, bool pointLights)
{
    return (facade ? 1 : 0) + (pointLights ? 2 : 0);
}

// Round meshes smaller than this on screen (bounding radius in pixels) are drawn coarse.
constexpr float kCoarseBelowPixels = 10.0f;

// Meshes of one kind, detail and handedness, together in a camera's instance buffer.
struct InstanceRange {
    MeshKind kind;
    MeshDetail detail;
    bool mirrored;
    size_t first;
    size_t count;
};

size_t bucketOf(MeshKind kind, MeshDetail detail, bool mirrored)
{
    return (static_cast<size_t>(kind) * kMeshDetails.size() + static_cast<size_t>(detail)) * 2
        + (mirrored ? 1 : 0);
}

InstanceRange rangeOf(size_t bucket, size_t first)
{
    return {kMeshKinds[bucket / 2 / kMeshDetails.size()],
        kMeshDetails[bucket / 2 % kMeshDetails.size()], bucket % 2 == 1, first, 0};
}

// Boxes and planes have one detail only: no second draw for them.
MeshDetail detailFor(const SceneDrawList::Mesh& m, float distance, float pixelsPerUnitAtOne)
{
    if (m.kind == MeshKind::Box || m.kind == MeshKind::Plane || m.kind == MeshKind::Facade)
        return MeshDetail::Fine;
    const bool small = m.radius * pixelsPerUnitAtOne < kCoarseBelowPixels * distance;
    return small ? MeshDetail::Coarse : MeshDetail::Fine;
}

// A mesh a camera sees, with the draw it goes in.
struct Visible {
    size_t bucket;
    float distance;
    const SceneDrawList::Mesh* mesh;
};

struct LineVertex {
    glm::vec4 clip;
    glm::vec4 color;
};

GlMeshInstance instanceOf(const SceneDrawList::Mesh& m)
{
    GlMeshInstance i {};
    std::memcpy(i.model, glm::value_ptr(m.model), sizeof i.model);
    const float color[4] = {m.color.r, m.color.g, m.color.b, m.color.a};
    const float emissiveHeat[4]
        = {m.emissive.r, m.emissive.g, m.emissive.b, std::clamp(m.heat, 0.0f, 1.0f)};
    std::memcpy(i.color, color, sizeof i.color);
    std::memcpy(i.emissiveHeat, emissiveHeat, sizeof i.emissiveHeat);
    return i;
}

// A colour with alpha below 1 is glass: it tints what lies behind it.
bool seeThrough(const SceneDrawList::Mesh& m)
{
    return m.color.a < 1.0f;
}

bool onLayer(int layerMask, int layer)
{
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(layerMask) >> layer & 1u) != 0;
}

// Cuts the part of a clip-space segment behind the near plane; false when none is left.
bool clipToNear(glm::vec4& a, glm::vec4& b)
{
    const float da = a.z + a.w, db = b.z + b.w;
    if (da < 0 && db < 0)
        return false;
    if (da < 0)
        a = glm::mix(a, b, da / (da - db));
    else if (db < 0)
        b = glm::mix(b, a, db / (db - da));
    return true;
}

// A line as a quad `width` window pixels wide on screen, two triangles in clip space; `screen`
// is the size of the picture drawn, `pixelScale` its pixels per window pixel.
void widenLine(const LineList::Line& line, const glm::mat4& viewProjection, const glm::vec2& screen,
    float pixelScale, std::vector<LineVertex>& out)
{
    glm::vec4 a = viewProjection * glm::vec4(line.from, 1.0f);
    glm::vec4 b = viewProjection * glm::vec4(line.to, 1.0f);
    if (!clipToNear(a, b))
        return;
    const glm::vec2 along = (glm::vec2(b) / b.w - glm::vec2(a) / a.w) * screen;
    const float length = glm::length(along);
    const glm::vec2 dir = length > 1e-4f ? along / length : glm::vec2(1, 0);
    // Below a pixel the line fades rather than vanishing between pixel centres.
    const float pixels = line.width * pixelScale;
    const float width = std::max(pixels, 1.0f);
    const glm::vec2 side = glm::vec2(-dir.y, dir.x) * width / screen;
    const glm::vec4 color(
        line.color.r, line.color.g, line.color.b, line.color.a * std::min(pixels, 1.0f));
    const auto at = [&](const glm::vec4& p, float s) {
        return LineVertex {p + glm::vec4(side * (s * p.w), 0, 0), color};
    };
    out.insert(out.end(), {at(a, -1), at(b, -1), at(b, 1), at(a, -1), at(b, 1), at(a, 1)});
}

// The columns of the screen the overlay leaves open, [left, right) in its pixels: an opaque
// plain picture over the whole height at a side (the black bars beside the scope on a wide
// screen) hides the world there, which need not be drawn.
struct OpenColumns {
    float left;
    float right;
};

OpenColumns openColumns(const Overlay& overlay)
{
    const auto width = static_cast<float>(overlay.screenWidth());
    const auto height = static_cast<float>(overlay.screenHeight());
    OpenColumns open {0.0f, width};
    for (const Overlay::Picture& p : overlay.pictures()) {
        const bool opaquePlain = (p.image.empty() || p.image.name == "white") && p.tint.a >= 1.0f;
        if (!opaquePlain || p.rect.y > 0.0f || p.rect.y + p.rect.height < height)
            continue;
        if (p.rect.x <= open.left)
            open.left = std::max(open.left, p.rect.x + p.rect.width);
        if (p.rect.x + p.rect.width >= open.right)
            open.right = std::min(open.right, p.rect.x);
    }
    return open;
}

// Of the nearest lights, those whose reach meets the view: a light lights nothing beyond its
// range, so the others change no pixel. Dropped after the nearest are chosen, not before, so
// that the same lights shine as when all are drawn.
std::vector<SceneDrawList::Light> lightsInView(
    std::vector<SceneDrawList::Light> lights, const glm::mat4& viewProjection)
{
    const Frustum frustum(viewProjection);
    std::erase_if(lights, [&frustum](const SceneDrawList::Light& l) {
        return !frustum.holdsSphere(l.position, l.range);
    });
    return lights;
}

// As ViewCamera clamps it.
float tanHalfFov(const ViewCamera& camera)
{
    return std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
}

// Whether the window's framebuffer keeps alpha (a compositor may show it as transparency).
bool windowHasAlpha()
{
    // Errors left from before must not be taken for this question's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) { }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &bits);
    // A single-buffered window has no back buffer to ask about: assume the careful answer.
    const bool asked = glGetError() == GL_NO_ERROR;
    return !asked || bits > 0;
}

// The offscreen picture the cameras draw into: colour with heat in alpha, and depth.
class OffscreenTarget {
public:
    ~OffscreenTarget() { release(); }

    bool fit(const glm::ivec2& size, Log& log)
    {
        if (size == size_ && framebuffer_)
            return true;
        release();
        glGenTextures(1, &color_);
        glBindTexture(GL_TEXTURE_2D, color_);
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            log.write("renderer: the offscreen framebuffer is incomplete (status "
                + std::to_string(status) + ")");
            release();
            return false;
        }
        size_ = size;
        return true;
    }

    GLuint framebuffer() const { return framebuffer_; }
    GLuint color() const { return color_; }

private:
    void release()
    {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depth_);
        glDeleteTextures(1, &color_);
        framebuffer_ = depth_ = color_ = 0;
        size_ = {0, 0};
    }

    GLuint framebuffer_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    glm::ivec2 size_ {0, 0};
};

class GlRenderer final : public Renderer {
public:
    explicit GlRenderer(Log& log)
        : log_(log)
    { }
    ~GlRenderer() override
    {
        glDeleteVertexArrays(1, &emptyVertexArray_);
        glDeleteVertexArrays(1, &lineVertexArray_);
        glDeleteBuffers(1, &lineBuffer_);
    }

    bool init(std::string& error);
    void draw(Engine& engine, const glm::ivec2& size) override;
    void setRenderScale(float scale) override
    {
        renderScale_ = std::clamp(std::isnan(scale) ? 1.0f : scale, kMinRenderScale, 1.0f);
    }
    bool screenshot(const std::string& path, std::string& error) override;
    Stats stats() const override { return stats_; }

private:
    bool buildPrograms(std::string& error);
    bool buildMeshProgram(bool facade, bool pointLights, std::string& error);
    void createLineBuffer();
    glm::ivec2 worldSize(const glm::ivec2& window) const;
    void scissorToOpen(const Overlay& overlay, const glm::ivec2& world);
    void drawScene(Scene& scene, const glm::ivec2& size);
    void drawCamera(Scene& scene, const ViewCamera& camera, bool first, const glm::ivec2& size);
    void drawSky(const ViewCamera& camera, const glm::mat4& view, float widthOverHeight);
    void sortInstances(
        const ViewCamera& camera, const glm::mat4& viewProjection, float pixelsPerUnitAtOne);
    void drawMeshes(
        const ViewCamera& camera, const glm::mat4& viewProjection, float pixelsPerUnitAtOne);
    GlProgram& meshProgram(MeshKind kind);
    void useMeshProgram(
        GlProgram& program, const ViewCamera& camera, const glm::mat4& viewProjection, bool glass);
    void drawGlass(const ViewCamera& camera, const glm::mat4& viewProjection);
    void setLighting(GlProgram& program, const glm::vec3& eye);
    void drawLines(const LineList& lines, const glm::mat4& viewProjection, const glm::ivec2& size);
    void postPass(const PostEffect& effect, const glm::ivec2& world, const glm::ivec2& window);
    void copyPass(const glm::ivec2& world, const glm::ivec2& window);
    void bindScene(GlProgram& program, const glm::ivec2& world, const glm::ivec2& window);
    void drawFullScreen();
    void lookPass(const PostEffect& effect, const glm::ivec2& world, const glm::ivec2& window);
    void clearToGrey(const glm::ivec2& size);
    void reportUnknown(const std::vector<std::string>& meshes);
    void resetState();

    Log& log_;
    std::unique_ptr<GlUi> ui_;
    GlProgram sky_, line_, post_, copy_;
    std::array<GlProgram, kMeshVariants> meshPrograms_;
    // Variants with point lights are built when first needed; once tried, a failed one is not
    // tried again (the log has its reason) and the meshes are drawn without point lights.
    std::array<bool, kMeshVariants> litTried_ {};
    GlMeshes meshes_;
    OffscreenTarget target_;
    GLuint emptyVertexArray_ = 0;
    GLuint lineVertexArray_ = 0;
    GLuint lineBuffer_ = 0;
    SceneDrawList list_;
    SceneLighting defaultLighting_;
    const SceneLighting* lighting_ = &defaultLighting_;
    // Kept between frames so that a frame allocates nothing once the scene has settled.
    std::vector<GlMeshInstance> instances_;
    std::vector<InstanceRange> ranges_;
    std::vector<Visible> visible_;
    // The see-through meshes in view, drawn after everything else.
    std::vector<Visible> glass_;
    // The point lights that can reach what the camera being drawn sees.
    std::vector<SceneDrawList::Light> lights_;
    std::vector<LineVertex> lineVertices_;
    std::vector<std::string> reported_;
    Stats stats_;
    glm::ivec2 lastSize_ {0, 0};
    // The world's pixels per window pixel, each way.
    float renderScale_ = 1.0f;
    // Of the world's picture in the frame being drawn, per window pixel: for line widths.
    float pixelScale_ = 1.0f;
    long frame_ = 0;
    bool windowHasAlpha_ = true;
};

bool GlRenderer::init(std::string& error)
{
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 core is needed, the context has version "
            + std::to_string(epoxy_gl_version());
        log_.write("renderer: " + error);
        return false;
    }
    if (!buildPrograms(error))
        return false;
    windowHasAlpha_ = windowHasAlpha();
    meshes_.create();
    glGenVertexArrays(1, &emptyVertexArray_);
    createLineBuffer();
    std::string uiError;
    ui_ = GlUi::create(log_, uiError);
    if (!ui_)
        log_.write("renderer: no UI drawing: " + uiError);
    resetState();
    return true;
}

bool GlRenderer::buildPrograms(std::string& error)
{
    using namespace render_shaders;
    // The variants with point lights wait until a scene has some in view: most have none, and
    // each program costs the start-up a few milliseconds.
    for (const bool facade : {false, true})
        if (!buildMeshProgram(facade, false, error))
            return false;
    return sky_.build("sky", kFullScreenVertex, kSkyFragment, log_, error)
        && line_.build("line", kLineVertex, kLineFragment, log_, error)
        && post_.build("full-screen", kFullScreenVertex, kPostFragment, log_, error)
        && copy_.build("copy", kFullScreenVertex, kCopyFragment, log_, error);
}

bool GlRenderer::buildMeshProgram(bool facade, bool pointLights, std::string& error)
{
    using namespace render_shaders;
    std::string source = kMeshVersion;
    std::string name = "mesh";
    if (facade) {
        source += kFacadeDefine;
        name += ", facade";
    }
    if (pointLights) {
        source += kPointLightsDefine;
        name += ", point lights";
    }
    source += kMeshFragment;
    return meshPrograms_[meshVariant(facade, pointLights)].build(
        name, kMeshVertex, source.c_str(), log_, error);
}

GlProgram& GlRenderer::meshProgram(MeshKind kind)
{
    const bool facade = kind == MeshKind::Facade;
    const size_t lit = meshVariant(facade, true);
    if (!lights_.empty() && !litTried_[lit]) {
        litTried_[lit] = true;
        std::string error;
        buildMeshProgram(facade, true, error);
    }
    const bool useLit = !lights_.empty() && meshPrograms_[lit].id() != 0;
    return meshPrograms_[useLit ? lit : meshVariant(facade, false)];
}

void GlRenderer::createLineBuffer()
{
    glGenVertexArrays(1, &lineVertexArray_);
    glBindVertexArray(lineVertexArray_);
    glGenBuffers(1, &lineBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
        reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
}

void GlRenderer::draw(Engine& engine, const glm::ivec2& size)
{
    stats_ = {};
    ++frame_;
    lastSize_ = size;
    if (size.x <= 0 || size.y <= 0)
        return;
    Scene* scene = engine.scene();
    if (scene)
        list_.gather(*scene);
    else
        list_.clear();
    reportUnknown(list_.unknownMeshes);
    const glm::ivec2 world = worldSize(size);
    if (scene && !list_.cameras.empty() && target_.fit(world, log_)) {
        pixelScale_ = static_cast<float>(world.y) / static_cast<float>(size.y);
        // Only while the UI draws the overlay: otherwise nothing covers what is left out.
        if (ui_)
            scissorToOpen(engine.overlay(), world);
        drawScene(*scene, world);
        glDisable(GL_SCISSOR_TEST);
        postPass(engine.cameraEffects().effect(), world, size);
    } else {
        clearToGrey(size);
    }
    resetState();
    if (ui_) {
        ui_->draw(engine, size);
        stats_.draws += ui_->draws();
    }
}

glm::ivec2 GlRenderer::worldSize(const glm::ivec2& window) const
{
    const float rows = static_cast<float>(window.y);
    const float scale = std::max(renderScale_, std::min(kFewestWorldRows / rows, 1.0f));
    const glm::vec2 scaled = glm::round(glm::vec2(window) * scale);
    return glm::max(glm::ivec2(scaled), glm::ivec2(1));
}

// What lies outside is left as the last frame had it, under the overlay's bars.
void GlRenderer::scissorToOpen(const Overlay& overlay, const glm::ivec2& world)
{
    const OpenColumns open = openColumns(overlay);
    const float toWorld = static_cast<float>(world.x) / static_cast<float>(overlay.screenWidth());
    const int left = std::clamp(static_cast<int>(std::floor(open.left * toWorld)), 0, world.x);
    const int right = std::clamp(static_cast<int>(std::ceil(open.right * toWorld)), left, world.x);
    if (left == 0 && right == world.x)
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, 0, right - left, world.y);
}

void GlRenderer::drawScene(Scene& scene, const glm::ivec2& size)
{
    lighting_ = list_.lighting ? list_.lighting : &defaultLighting_;
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer());
    glViewport(0, 0, size.x, size.y);
    for (size_t i = 0; i < list_.cameras.size(); ++i)
        drawCamera(scene, *list_.cameras[i], i == 0, size);
}

void GlRenderer::drawCamera(
    Scene& scene, const ViewCamera& camera, bool first, const glm::ivec2& size)
{
    const float widthOverHeight = static_cast<float>(size.x) / static_cast<float>(size.y);
    const glm::mat4 view = camera.view();
    const glm::mat4 viewProjection = camera.projection(widthOverHeight) * view;
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    lights_ = lightsInView(
        nearestLights(list_.lights, camera.object().position(), kMaxLights), viewProjection);
    drawMeshes(camera, viewProjection, static_cast<float>(size.y) * 0.5f / tanHalfFov(camera));
    // After the meshes, behind them: the sky is shaded only where it shows. It covers the
    // rest, so nothing else needs clearing.
    if (first || !camera.clearDepthOnly)
        drawSky(camera, view, widthOverHeight);
    drawGlass(camera, viewProjection);
    if (onLayer(camera.layerMask, kWorldLayer))
        drawLines(scene.lines(), viewProjection, size);
}

void GlRenderer::drawSky(const ViewCamera& camera, const glm::mat4& view, float widthOverHeight)
{
    const float tanHalf = tanHalfFov(camera);
    glm::mat3 ndcToEye(1.0f);
    ndcToEye[0][0] = tanHalf * widthOverHeight;
    ndcToEye[1][1] = tanHalf;
    ndcToEye[2][2] = -1.0f;
    const glm::mat3 ndcToDirection = glm::inverse(glm::mat3(view)) * ndcToEye;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id());
    glUniformMatrix3fv(
        sky_.uniform("uNdcToDirection"), 1, GL_FALSE, glm::value_ptr(ndcToDirection));
    glUniform3fv(sky_.uniform("uSkyTop"), 1, glm::value_ptr(rgb(lighting_->skyTop)));
    glUniform3fv(sky_.uniform("uSkyHorizon"), 1, glm::value_ptr(rgb(lighting_->skyHorizon)));
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draws;
    glDepthMask(GL_TRUE);
}

// The visible meshes grouped by kind, detail and handedness, each group one instanced draw.
// Near first within a group: llvmpipe skips shading what the depth test rejects.
void GlRenderer::sortInstances(
    const ViewCamera& camera, const glm::mat4& viewProjection, float pixelsPerUnitAtOne)
{
    const Frustum frustum(viewProjection);
    const glm::vec3 eye = camera.object().position();
    visible_.clear();
    glass_.clear();
    for (const SceneDrawList::Mesh& m : list_.meshes) {
        if (!onLayer(camera.layerMask, m.layer) || !frustum.holdsSphere(m.centre, m.radius))
            continue;
        const float distance = glm::length(m.centre - eye);
        const MeshDetail detail = detailFor(m, distance, pixelsPerUnitAtOne);
        std::vector<Visible>& into = seeThrough(m) ? glass_ : visible_;
        into.push_back({bucketOf(m.kind, detail, m.mirrored), distance, &m});
    }
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.distance < b.distance;
    });
    instances_.clear();
    ranges_.clear();
    for (size_t i = 0; i < visible_.size(); ++i) {
        if (i == 0 || visible_[i].bucket != visible_[i - 1].bucket)
            ranges_.push_back(rangeOf(visible_[i].bucket, i));
        ++ranges_.back().count;
        instances_.push_back(instanceOf(*visible_[i].mesh));
    }
}

void GlRenderer::drawMeshes(
    const ViewCamera& camera, const glm::mat4& viewProjection, float pixelsPerUnitAtOne)
{
    sortInstances(camera, viewProjection, pixelsPerUnitAtOne);
    if (ranges_.empty())
        return;
    meshes_.upload(instances_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Facades come last among the kinds: one change of program at most.
    const GlProgram* current = nullptr;
    for (const InstanceRange& r : ranges_) {
        GlProgram& program = meshProgram(r.kind);
        if (&program != current)
            useMeshProgram(program, camera, viewProjection, false);
        current = &program;
        // The view mirrors the engine's axes into OpenGL's, which turns every triangle over; a
        // mirroring model matrix turns it back.
        glFrontFace(r.mirrored ? GL_CCW : GL_CW);
        meshes_.draw(r.kind, r.detail, r.first, r.count);
        ++stats_.draws;
    }
}

void GlRenderer::useMeshProgram(
    GlProgram& program, const ViewCamera& camera, const glm::mat4& viewProjection, bool glass)
{
    glUseProgram(program.id());
    glUniformMatrix4fv(
        program.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(program.uniform("uGlass"), glass ? 1 : 0);
    setLighting(program, camera.object().position());
}

// Far to near, one at a time, over the opaque scene and the sky: each pane tints what lies
// behind it, nearer panes over farther ones. They write no depth, so nothing behind one is lost,
// and keep the heat below them: thermal vision sees through glass.
void GlRenderer::drawGlass(const ViewCamera& camera, const glm::mat4& viewProjection)
{
    if (glass_.empty())
        return;
    std::sort(glass_.begin(), glass_.end(),
        [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
    instances_.clear();
    for (const Visible& v : glass_)
        instances_.push_back(instanceOf(*v.mesh));
    meshes_.upload(instances_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    const GlProgram* current = nullptr;
    for (size_t i = 0; i < glass_.size(); ++i) {
        const InstanceRange r = rangeOf(glass_[i].bucket, i);
        GlProgram& program = meshProgram(r.kind);
        if (&program != current)
            useMeshProgram(program, camera, viewProjection, true);
        current = &program;
        glFrontFace(r.mirrored ? GL_CCW : GL_CW);
        meshes_.draw(r.kind, r.detail, i, 1);
        ++stats_.draws;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::setLighting(GlProgram& program, const glm::vec3& eye)
{
    const SceneLighting& l = *lighting_;
    const float sunLength = glm::length(l.sunDirection);
    const glm::vec3 towardSun
        = sunLength > 1e-6f ? -l.sunDirection / sunLength : glm::vec3(0, 1, 0);
    const float fogSpan = std::max(l.fogEnd - l.fogStart, 1e-3f);
    glUniform3fv(program.uniform("uTowardSun"), 1, glm::value_ptr(towardSun));
    glUniform3fv(program.uniform("uSunColor"), 1, glm::value_ptr(rgb(l.sunColor)));
    glUniform3fv(program.uniform("uAmbient"), 1, glm::value_ptr(rgb(l.ambientColor)));
    glUniform3fv(program.uniform("uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(program.uniform("uFogColor"), 1, glm::value_ptr(rgb(l.fogColor)));
    glUniform3f(
        program.uniform("uFog"), l.fogStart, 1.0f / fogSpan, std::clamp(l.fogMax, 0.0f, 1.0f));

    if (lights_.empty())
        return;
    std::array<glm::vec4, kMaxLights> places {};
    std::array<glm::vec3, kMaxLights> colors {};
    for (size_t i = 0; i < lights_.size(); ++i) {
        places[i] = glm::vec4(lights_[i].position, lights_[i].range);
        colors[i] = lights_[i].color;
    }
    glUniform1i(program.uniform("uLightCount"), static_cast<GLint>(lights_.size()));
    glUniform4fv(program.uniform("uLightPlace"), kMaxLights, glm::value_ptr(places[0]));
    glUniform3fv(program.uniform("uLightColor"), kMaxLights, glm::value_ptr(colors[0]));
}

void GlRenderer::drawLines(
    const LineList& lines, const glm::mat4& viewProjection, const glm::ivec2& size)
{
    lineVertices_.clear();
    for (const LineList::Line& line : lines.lines())
        widenLine(line, viewProjection, glm::vec2(size), pixelScale_, lineVertices_);
    if (lineVertices_.empty())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(LineVertex));
    glBufferData(GL_ARRAY_BUFFER, bytes, lineVertices_.data(), GL_STREAM_DRAW);
    glUseProgram(line_.id());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Heat (alpha) goes up under a line as its colour does: tracers and lasers read in thermal.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices_.size()));
    ++stats_.draws;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlRenderer::postPass(
    const PostEffect& effect, const glm::ivec2& world, const glm::ivec2& window)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.x, window.y);
    if (effect.plain())
        copyPass(world, window);
    else
        lookPass(effect, world, window);
}

// Pixel for pixel into a window without alpha, a copy, the cheapest pass llvmpipe has. Else one
// shaded pass that scales and makes alpha opaque together: a copy would bring the heat along
// as alpha, which a compositor takes for transparency, and clearing it after is a second pass
// over every pixel.
void GlRenderer::copyPass(const glm::ivec2& world, const glm::ivec2& window)
{
    ++stats_.draws;
    if (world == window && !windowHasAlpha_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.framebuffer());
        glBlitFramebuffer(
            0, 0, world.x, world.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    bindScene(copy_, world, window);
    drawFullScreen();
}

void GlRenderer::bindScene(GlProgram& program, const glm::ivec2& world, const glm::ivec2& window)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(program.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.color());
    // Pixel for pixel each window pixel reads its own; scaled up, it is filtered.
    const GLint filter = world == window ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glUniform1i(program.uniform("uScene"), 0);
    glUniform2f(program.uniform("uPerWindowPixel"), 1.0f / static_cast<float>(window.x),
        1.0f / static_cast<float>(window.y));
}

void GlRenderer::drawFullScreen()
{
    glBindVertexArray(emptyVertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::lookPass(
    const PostEffect& effect, const glm::ivec2& world, const glm::ivec2& window)
{
    const glm::ivec2 size = window;
    bindScene(post_, world, window);
    glUniform3f(post_.uniform("uAmounts"), std::clamp(effect.night, 0.0f, 1.0f),
        std::clamp(effect.thermal, 0.0f, 1.0f), std::clamp(effect.infrared, 0.0f, 1.0f));
    const NightLook& night = effect.nightLook;
    glUniform3fv(post_.uniform("uNightTint"), 1, glm::value_ptr(rgb(night.tint)));
    glUniform4f(post_.uniform("uNightLook"), std::max(night.gain, 0.0f),
        std::clamp(night.noise, 0.0f, 1.0f), std::clamp(night.vignette, 0.0f, 1.0f),
        std::clamp(night.scanLines, 0.0f, 1.0f));
    // Scan lines keep their size on screen from the smallest phone to the largest.
    glUniform1f(post_.uniform("uLinePixels"),
        std::max(2.0f, std::round(static_cast<float>(size.y) / kScanBandsPerScreen)));
    // The grain moves every frame, as a sensor's does.
    glUniform1f(post_.uniform("uSeed"), static_cast<float>(frame_ % 977) * 0.6180339f);
    drawFullScreen();
    ++stats_.draws;
}

void GlRenderer::clearToGrey(const glm::ivec2& size)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glClearColor(kNoSceneGrey, kNoSceneGrey, kNoSceneGrey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::reportUnknown(const std::vector<std::string>& meshes)
{
    // Once per name for the session: a bad name in a scene must not flood the log every frame.
    for (const std::string& m : meshes) {
        if (std::find(reported_.begin(), reported_.end(), m) != reported_.end())
            continue;
        reported_.push_back(m);
        log_.write("renderer: no mesh named \"" + m
            + "\"; MeshRenderer knows box, plane, cylinder, sphere, capsule, facade");
    }
}

// What the UI drawer (and the next frame) may assume.
void GlRenderer::resetState()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glUseProgram(0);
    glBindVertexArray(0);
}

// The whole of `bytes` in `path`, or false with the system's reason: a write or the close may
// fail (a full disk shows only when the buffered bytes go out).
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
    return false;
}

bool GlRenderer::screenshot(const std::string& path, std::string& error)
{
    if (lastSize_.x <= 0 || lastSize_.y <= 0) {
        error = "no frame has been drawn";
        return false;
    }
    const auto w = static_cast<size_t>(lastSize_.x), h = static_cast<size_t>(lastSize_.y);
    std::vector<unsigned char> pixels(w * h * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, lastSize_.x, lastSize_.y, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run from the bottom up, a PNG's from the top down.
    std::vector<unsigned char> flipped(pixels.size());
    for (size_t row = 0; row < h; ++row)
        std::memcpy(&flipped[row * w * 3], &pixels[(h - 1 - row) * w * 3], w * 3);
    // Encoded in memory and written here: stb's own file writer does not tell a full disk.
    std::vector<unsigned char> png;
    const auto append = [](void* out, void* data, int size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        static_cast<std::vector<unsigned char>*>(out)->insert(
            static_cast<std::vector<unsigned char>*>(out)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(
            append, &png, lastSize_.x, lastSize_.y, 3, flipped.data(), lastSize_.x * 3)) {
        error = "cannot encode the picture";
        return false;
    }
    return writeFile(path, png, error);
}

} // namespace

std::unique_ptr<Renderer> Renderer::create(Log& log, std::string& error)
{
    // Checked before any GL object is made: without a context even deleting one would abort.
    if (!SDL_GL_GetCurrentContext()) {
        error = "no current OpenGL context";
        return nullptr;
    }
    auto renderer = std::make_unique<GlRenderer>(log);
    if (!renderer->init(error))
        return nullptr;
    return renderer;
}
