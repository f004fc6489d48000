/*
 * Draws the engine's UI into an offscreen GL framebuffer, reads the pixels back and checks where
 * given colours ended up. The fixture opens one GL context and one GlUi for the whole suite; a
 * test builds its own TestWorld, fills it through the canvas, placed and image helpers, and hands
 * it to draw. That binds a fresh Target, lets GlUi paint into it and returns a Shot, whose find
 * and inkBands turn pixels into boxes and counts. Colour tests such as red and blue decide what
 * counts as ink, so scenes use strong, pure colours on a plain background. The Target has to stay
 * bound from its construction until the read, because its methods act on the bound framebuffer.
 */
#include "TestWorld.h"

#include "engine/Window.h"
#include "engine/backends/gl/GlUi.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A GL 3.3 core context: the game's window when it can open one, else a plain SDL window.
class Context {
public:
    // True when either way gave a context. The SDL fallback is tried only when the window came
    // back null, and its message is appended to the one already in `error`, so a failed run shows
    // both reasons.
    bool open(Log& log, std::string& error)
    {
        Window::Settings settings;
        settings.title = "UiDrawTest";
        settings.width = 320;
        settings.height = 240;
        window_ = Window::open(settings, log, error);
        return window_ || openSdl(error);
    }

    // Releases what the fallback made, the GL context before the window it belongs to. When the
    // game's window opened instead, both handles are null and nothing happens here; window_ is a
    // member and goes after this body has run.
    ~Context()
    {
        if (gl_)
            SDL_GL_DeleteContext(gl_);
        if (sdlWindow_)
            SDL_DestroyWindow(sdlWindow_);
        if (sdlWindow_ || gl_)
            SDL_Quit();
    }

private:
    bool openSdl(std::string& error)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error += std::string("; SDL: ") + SDL_GetError();
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // Hidden, since the tests draw into their own framebuffer and need the window just to get
        // a context.
        sdlWindow_ = SDL_CreateWindow("UiDrawTest", SDL_WINDOWPOS_UNDEFINED,
            SDL_WINDOWPOS_UNDEFINED, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // A failed window gives a null context too, so one check covers both failures.
        gl_ = sdlWindow_ ? SDL_GL_CreateContext(sdlWindow_) : nullptr;
        if (!gl_) {
            error += std::string("; SDL: ") + SDL_GetError();
            return false;
        }
        return true;
    }

    std::unique_ptr<Window> window_;
    SDL_Window* sdlWindow_ = nullptr;
    SDL_GLContext gl_ = nullptr;
};

struct Pixel {
    int r, g, b, a;
};

using Ink = std::function<bool(const Pixel&)>;

// The gap between 90 and 150 leaves out blended edges: pure red (255, 0, 0) passes, while red half
// mixed with black (128, 0, 0) does not. Mixed colours such as yellow match none of red, green and
// blue.
bool red(const Pixel& p)
{
    return p.r > 150 && p.g < 90 && p.b < 90;
}
bool green(const Pixel& p)
{
    return p.g > 150 && p.r < 90 && p.b < 90;
}
bool blue(const Pixel& p)
{
    return p.b > 150 && p.r < 90 && p.g < 90;
}
// Allows for slight rounding: the channels may add up to 29 at most.
bool black(const Pixel& p)
{
    return p.r + p.g + p.b < 30;
}

// Starts inside out, so the first pixel found replaces all four edges through min and max. With a
// count of 0 the edges, centres and height mean nothing, so check the count before using them.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1; // inclusive
    int count = 0;
    // The middle between the first and last pixel index: columns 100 to 139 give 119.5, half a
    // pixel less than the geometric centre of 120.
    float centreX() const { return (x0 + x1) / 2.0f; }
    float centreY() const { return (y0 + y1) / 2.0f; }
    // Both end rows belong to the box, hence the 1: rows 100 to 139 are 40 rows.
    int height() const { return y1 - y0 + 1; }
};

// What was drawn, rows from the top like the UI's coordinates.
struct Shot {
    int width = 0, height = 0;
    // Four bytes a pixel, row after row without padding.
    std::vector<uint8_t> rgba;

    Pixel at(int x, int y) const
    {
        // The point must lie inside the shot. In a picture 800 wide, (650, 100) starts at byte
        // (100 * 800 + 650) * 4 = 322600. Widening y first keeps the product out of int.
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    // The pixels of `ink` inside `region`, or outside it.
    Box find(const Ink& ink, const Rect& region, bool inside = true) const
    {
        Box b;
        // Tests pixel centres, so whole-number region edges never fall on a sample: a region from
        // 100 to 300 takes columns 100 to 299, whichever way `contains` treats its borders.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (region.contains(x + 0.5f, y + 0.5f) == inside && ink(at(x, y))) {
                    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y),
                        b.count + 1};
                }
        return b;
    }

    // Runs of rows holding ink, separated by rows without: the lines of a text.
    int inkBands(const Ink& ink) const
    {
        // A row counts as inked when one pixel matches, and a band is counted at the first inked
        // row after an empty one. The dot of an "i" would be a band of its own if no taller letter
        // beside it filled the gap, as the "h" does in "hits".
        int bands = 0;
        bool previous = false;
        for (int y = 0; y < height; ++y) {
            bool any = false;
            for (int x = 0; x < width && !any; ++x)
                any = ink(at(x, y));
            bands += any && !previous;
            previous = any;
        }
        return bands;
    }
};

// An offscreen framebuffer of a chosen size, so that tests do not depend on the window's.
class Target {
public:
    // Leaves the new framebuffer bound, with the viewport covering it and its colour cleared,
    // ready for drawing. The clear takes alpha 1 whatever alpha the background has.
    Target(glm::ivec2 size, const Color& background)
        : size_(size)
    {
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glViewport(0, 0, size.x, size.y);
        glClearColor(background.r, background.g, background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Unbinds before deleting, so later GL calls do not refer to this target.
    ~Target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
    }
    // A copy would delete the same GL names a second time.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool complete() const
    {
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Must run while this target is still bound, as glReadPixels takes its pixels from the bound
    // framebuffer.
    Shot read() const
    {
        Shot shot {
            size_.x, size_.y, std::vector<uint8_t>(static_cast<size_t>(size_.x) * size_.y * 4)};
        std::vector<uint8_t> bottomUp(shot.rgba.size());
        // With alignment 1 GL adds no padding after a row, whatever setting earlier code left, so
        // a row is exactly width * 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        const size_t row = static_cast<size_t>(size_.x) * 4;
        // GL hands back the bottom row first, and this turns the picture over. For a height of
        // 480, row 0 of the shot comes from row 479 of the buffer, and row 479 from row 0.
        for (int y = 0; y < size_.y; ++y)
            std::copy_n(bottomUp.begin() + static_cast<long>((size_.y - 1 - y) * row), row,
                shot.rgba.begin() + static_cast<long>(y * row));
        return shot;
    }

private:
    glm::ivec2 size_;
    GLuint fbo_ = 0;
    GLuint color_ = 0;
};

// The log, context and GlUi are static and shared by the suite's tests, so lines logged in one
// test are still there in the next.
class UiDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        log_ = std::make_unique<Log>();
        log_->setEcho(false);
        context_ = std::make_unique<Context>();
        // On failure ui_ stays null and error_ holds the reason; SetUp then reports it for the
        // test about to run.
        if (!context_->open(*log_, error_))
            return;
        ui_ = GlUi::create(*log_, error_);
    }

    static void TearDownTestSuite()
    {
        // The reverse of the order of creation: GlUi has to go while its GL context still exists,
        // and the log was handed to both.
        ui_.reset();
        context_.reset();
        log_.reset();
    }

    // A fatal failure here makes gtest skip the test's body, so tests may use ui_ without checking
    // it.
    void SetUp() override { ASSERT_TRUE(ui_) << error_; }

    // Draws the world's UI on a cleared screen of `size` and reads it back.
    Shot draw(TestWorld& world, glm::ivec2 size, const Color& background = {0, 0, 0, 1})
    {
        Target target(size, background);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(target.complete());
        // The engine and the renderer get the same size as the target, so layout, drawing and the
        // pixels read back share one coordinate system.
        world.engine->setScreenSize(size);
        ui_->draw(*world.engine, size);
        // GL keeps an error flag until it is asked for, so this also catches errors from setting
        // up the target.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return target.read();
    }

    // With the default reference height of 480, one canvas pixel is one screen pixel on an 800x480
    // screen, which lets most tests compare canvas coordinates with pixels directly.
    static SceneObject& canvas(TestWorld& w, float referenceHeight = 480, int sortOrder = 0)
    {
        SceneObject& o = w.scene().createObject("Canvas");
        auto& c = o.addBehaviour<UiCanvas>();
        c.referenceHeight = referenceHeight;
        c.sortOrder = sortOrder;
        return o;
    }

    // A child pinned by its top-left and bottom-right corners, in canvas pixels.
    static SceneObject& placed(
        TestWorld& w, SceneObject& parent, glm::vec2 from, glm::vec2 to, const char* name = "Ui")
    {
        SceneObject& o = w.scene().createObject(name, &parent);
        auto& r = o.addBehaviour<UiRect>();
        // With both anchors on the same point the rect does not stretch with its parent, and its
        // size is simply `to` minus `from`.
        r.anchorMin = r.anchorMax = {0, 0};
        r.offsetMin = from;
        r.offsetMax = to;
        return o;
    }

    static UiImage& image(
        TestWorld& w, SceneObject& parent, glm::vec2 from, glm::vec2 to, Color color)
    {
        auto& i = placed(w, parent, from, to).addBehaviour<UiImage>();
        i.color = color;
        return i;
    }

    static inline std::unique_ptr<Log> log_;
    static inline std::unique_ptr<Context> context_;
    static inline std::unique_ptr<GlUi> ui_;
    static inline std::string error_;
};

constexpr Color kRed {1, 0, 0, 1};
constexpr Color kGreen {0, 1, 0, 1};
constexpr Color kBlue {0, 0, 1, 1};

// Draws a word in a 320x120 canvas rect, then compares the box of its ink with the rect on three
// counts: containment, height and how the free room is shared out.
TEST_F(UiDraw, TextSitsInItsRectAsAlignedAndScaledWithTheCanvas)
{
    struct Case {
        const char* alignment;
        glm::ivec2 screen;
        float column, row; // 0 left/top, 0.5 middle, 1 right/bottom
    };
    const Case cases[] = {
        {"UpperLeft", {800, 480}, 0, 0},
        {"MiddleCenter", {800, 480}, 0.5f, 0.5f},
        {"LowerRight", {800, 480}, 1, 1},
        {"MiddleCenter", {1600, 960}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alignment) + " at " + std::to_string(c.screen.x));
        TestWorld w;
        auto& text = placed(w, canvas(w), {100, 80}, {420, 200}).addBehaviour<UiText>();
        text.text = "Longshot";
        text.color = kRed;
        text.fontSize = 36;
        text.alignment = c.alignment;
        const Shot shot = draw(w, c.screen);

        // At 960 rows the scale is 2, so the 36 pixel font must ink more than 39.6 and fewer than
        // 75.6 rows; at 480 rows the limits are 19.8 and 37.8.
        const float scale = c.screen.y / 480.0f;
        const Rect rect = UiLayout::rectOf(text.object(), c.screen);
        const Box ink = shot.find(red, rect);
        // Fatal, because the box's edges are used below and have no meaning without ink.
        ASSERT_GT(ink.count, 50);
        EXPECT_EQ(shot.find(red, rect, false).count, 0);
        // "L" to the tail of "g": most of the font size, in screen pixels.
        EXPECT_GT(ink.height(), 0.55f * 36 * scale);
        EXPECT_LT(ink.height(), 1.05f * 36 * scale);
        // The ink's free room on each side splits as the alignment says.
        const float left = ink.x0 - rect.x, right = rect.x + rect.width - 1 - ink.x1;
        const float top = ink.y0 - rect.y, bottom = rect.y + rect.height - 1 - ink.y1;
        EXPECT_NEAR(left / (left + right), c.column, 0.08f);
        EXPECT_NEAR(top / (top + bottom), c.row, 0.15f);
    }
}

// There is no canvas here: the overlay takes screen pixels as they are, so the rect serves
// unchanged as the search region.
TEST_F(UiDraw, OverlayLabelsSitInTheirPixelRectOneBandALine)
{
    struct Case {
        const char* text;
        int lines;
    };
    const Case cases[] = {{"Score", 1}, {"Score\n42", 2}, {"Score\n42\nhits", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestWorld w;
        const Rect rect {300, 150, 240, 160};
        w.engine->overlay().label(rect, c.text, {22, kGreen, Overlay::Align::MiddleCenter, {}});
        const Shot shot = draw(w, {800, 480});
        const Box ink = shot.find(green, rect);
        EXPECT_GT(ink.count, 30);
        EXPECT_EQ(shot.find(green, rect, false).count, 0);
        // Bands are counted over the whole shot, which works because the line before has checked
        // that no green lies outside the rect.
        EXPECT_EQ(shot.inkBands(green), c.lines);
        // Centred: as much room above the block of lines as below it.
        EXPECT_NEAR(ink.centreY(), rect.y + rect.height / 2, 4.0f);
    }
}

// The image is 200x100 and its crop edge falls on whole pixels, so the area can be checked
// exactly: a fill of 0.5 gives 100 * 100 = 10000 pixels, and 0.25 gives 5000.
TEST_F(UiDraw, FillAmountCropsAnImageFromTheLeft)
{
    struct Case {
        const char* picture;
        float fill;
    };
    const Case cases[] = {{"", 0.5f}, {"white", 0.5f}, {"", 0.25f}, {"white", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.fill));
        TestWorld w;
        UiImage& img = image(w, canvas(w), {100, 100}, {300, 200}, kBlue);
        img.picture = {c.picture};
        img.setFillAmount(c.fill);
        const Shot shot = draw(w, {800, 480});
        const Rect covered {100, 100, 200 * c.fill, 100};
        const Box ink = shot.find(blue, {100, 100, 200, 100});
        // Looks at everything outside the covered part, so both the cropped side of the image and
        // the rest of the screen must be free of blue.
        EXPECT_EQ(shot.find(blue, covered, false).count, 0);
        EXPECT_EQ(ink.count, static_cast<int>(covered.width * covered.height));
    }
}

// The breath gauge empties around its button like a clock hand going back: the share of each
// quarter of the picture that is drawn, from twelve o'clock clockwise.
TEST_F(UiDraw, RadialFillSweepsClockwiseFromTwelveOClock)
{
    struct Case {
        const char* picture;
        float fill;
        // Top-right, bottom-right, bottom-left, top-left.
        std::array<float, 4> quarters;
    };
    // A quarter of the fill covers one quarter of the picture. At 0.375 the first is full and the
    // second has 0.125 / 0.25 = 0.5 of its area. The half holds because the image is square: the
    // edge then runs along the quarter's diagonal.
    const Case cases[] = {
        {"", 0.0f, {0, 0, 0, 0}},
        {"", 0.125f, {0.5f, 0, 0, 0}},
        {"", 0.25f, {1, 0, 0, 0}},
        {"white", 0.375f, {1, 0.5f, 0, 0}},
        {"", 0.5f, {1, 1, 0, 0}},
        {"", 0.75f, {1, 1, 1, 0}},
        {"white", 0.875f, {1, 1, 1, 0.5f}},
        {"", 1.0f, {1, 1, 1, 1}},
    };
    // In clockwise order from the top right, around the image's centre at (200, 200). Each holds
    // 100 * 100 pixels, the 10000 divided by below.
    const std::array<Rect, 4> quarters {
        {{200, 100, 100, 100}, {200, 200, 100, 100}, {100, 200, 100, 100}, {100, 100, 100, 100}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.fill));
        TestWorld w;
        UiImage& img = image(w, canvas(w), {100, 100}, {300, 300}, kBlue);
        img.picture = {c.picture};
        // Without this the fill would crop from the left, as in the test above.
        img.fillMethod = "radial";
        img.setFillAmount(c.fill);
        const Shot shot = draw(w, {800, 480});
        EXPECT_EQ(shot.find(blue, {100, 100, 200, 200}, false).count, 0);
        // The tolerance of 0.02 is 200 pixels, enough for those the slanted edge cuts through.
        for (size_t q = 0; q < quarters.size(); ++q)
            EXPECT_NEAR(shot.find(blue, quarters[q]).count / 10000.0f, c.quarters[q], 0.02f)
                << "quarter " << q;
    }
}

TEST_F(UiDraw, ChildrenOverParentsCanvasesBySortOrderHiddenThingsNotAtAll)
{
    // Builds overlapping pictures and samples one pixel where each would show, so the colour found
    // tells which was on top.
    TestWorld w;
    // Made first, drawn last: its sort order is higher.
    SceneObject& front = canvas(w, 480, 1);
    image(w, front, {600, 50}, {700, 150}, kRed);
    SceneObject& back = canvas(w, 480, 0);
    image(w, back, {0, 0}, {800, 480}, kBlue);
    // child(0) is the blue image made just before, so this green one is its child and must be
    // painted over it.
    image(w, back.child(0), {100, 100}, {200, 200}, kGreen);
    // Two ways to hide a picture: the object is made inactive here, the component alone is
    // disabled on the next line. Blue must show through at the middle of both.
    image(w, back, {300, 300}, {400, 400}, {1, 1, 0, 1}).object().setActive(false);
    image(w, back, {450, 300}, {550, 400}, {1, 0, 1, 1}).setEnabled(false);
    // White over the full screen with the highest sort order: were it drawn, every sample below
    // would fail.
    SceneObject& hiddenCanvas = canvas(w, 480, 5);
    image(w, hiddenCanvas, {0, 0}, {800, 480}, {1, 1, 1, 1});
    hiddenCanvas.getBehaviour<UiCanvas>()->setEnabled(false);

    const Shot shot = draw(w, {800, 480});
    EXPECT_TRUE(red(shot.at(650, 100)));
    EXPECT_TRUE(green(shot.at(150, 150)));
    EXPECT_TRUE(blue(shot.at(350, 350)));
    EXPECT_TRUE(blue(shot.at(500, 350)));
    EXPECT_TRUE(blue(shot.at(20, 460)));
}

// The overlay is where the scope is drawn: a HUD on a canvas above its sort order stays over it.
TEST_F(UiDraw, TheOverlayDrawsOverCanvasesUpToItsSortOrderAndUnderTheOthers)
{
    // The three layers overlap in steps: (100, 240) has blue alone, (250, 240) has red over blue,
    // and (400, 200) has all three with green on top. The blue canvas has exactly the overlay's
    // sort order, which pins down that a tie goes to the overlay.
    TestWorld w;
    // Made in the opposite order to how they stack.
    SceneObject& over = canvas(w, 480, UiCanvas::kOverlaySortOrder + 1);
    image(w, over, {300, 100}, {500, 300}, kGreen);
    SceneObject& under = canvas(w, 480, UiCanvas::kOverlaySortOrder);
    image(w, under, {0, 0}, {800, 480}, kBlue);
    w.engine->overlay().picture({200, 50, 400, 380}, {"white"}, kRed);

    const Shot shot = draw(w, {800, 480});
    EXPECT_TRUE(blue(shot.at(100, 240)));
    EXPECT_TRUE(red(shot.at(250, 240)));
    EXPECT_TRUE(green(shot.at(400, 200)));
}

TEST_F(UiDraw, QuadsOfOnePictureShareADrawCall)
{
    TestWorld w;
    SceneObject& c = canvas(w);
    for (int i = 0; i < 40; ++i)
        image(w, c, {i * 10.0f, 0}, {i * 10.0f + 8, 8}, kBlue);
    draw(w, {800, 480});
    // Forty separate quads with the same picture must be merged into a single call.
    EXPECT_EQ(ui_->draws(), 1);

    auto& text = placed(w, c, {0, 100}, {400, 200}).addBehaviour<UiText>();
    text.text = "many glyphs, one texture";
    image(w, c, {0, 300}, {10, 310}, kBlue);
    draw(w, {800, 480});
    // Blue images, then glyphs from another texture, then one more blue image. The last cannot
    // join the first batch without changing the painting order, so there are three calls. The
    // count covers the latest draw alone.
    EXPECT_EQ(ui_->draws(), 3);
}

TEST_F(UiDraw, ButtonsDimWhenNotInteractable)
{
    TestWorld w;
    SceneObject& c = canvas(w);
    auto& on = placed(w, c, {100, 100}, {300, 180}).addBehaviour<UiButton>();
    on.label = "GO";
    auto& off = placed(w, c, {400, 100}, {600, 180}).addBehaviour<UiButton>();
    off.label = "GO";
    off.interactable = false;
    const Shot shot = draw(w, {800, 480});

    // The largest channel sum in a rect, where white is 765. The rect must lie inside the shot.
    auto brightest = [&](const Rect& r) {
        int best = 0;
        for (int y = static_cast<int>(r.y); y < r.y + r.height; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.width; ++x) {
                const Pixel p = shot.at(x, y);
                best = std::max(best, p.r + p.g + p.b);
            }
        return best;
    };
    const int lit = brightest({100, 100, 200, 80}), dim = brightest({400, 100, 200, 80});
    // The lit button needs a nearly white pixel, above 690 of 765. The other is judged against it:
    // if lit is 765, dim must stay below 573.
    EXPECT_GT(lit, 3 * 230);
    EXPECT_LT(dim, lit * 3 / 4);
}

TEST_F(UiDraw, SliderHandleSitsAtTheValue)
{
    struct Case {
        Rect rect; // canvas pixels, screen pixels too on this screen
        float value;
        glm::vec2 handle;
    };
    // Handles are as big as the slider is thick; vertical sliders grow upwards.
    const Case cases[] = {
        {{100, 100, 300, 40}, 0.0f, {120, 120}},
        {{100, 100, 300, 40}, 5.0f, {250, 120}},
        {{100, 100, 300, 40}, 10.0f, {380, 120}},
        {{700, 40, 40, 400}, 0.0f, {720, 420}},
        {{700, 40, 40, 400}, 10.0f, {720, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.value) + (c.rect.height > c.rect.width ? " vertical" : " horizontal"));
        TestWorld w;
        auto& slider = placed(
            w, canvas(w), {c.rect.x, c.rect.y}, {c.rect.x + c.rect.width, c.rect.y + c.rect.height})
                           .addBehaviour<UiSlider>();
        slider.maxValue = 10;
        slider.setValue(c.value);
        const Shot shot = draw(w, {800, 480});
        // The handle is told from the track by brightness: the three channels must be above 230.
        const Box knob
            = shot.find([](const Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230; }, c.rect);
        ASSERT_GT(knob.count, 100);
        EXPECT_NEAR(knob.centreX(), c.handle.x, 2.0f);
        EXPECT_NEAR(knob.centreY(), c.handle.y, 2.0f);
        // On a black screen anything else outside the rect would be the slider spilling over, even
        // at the ends of its travel.
        EXPECT_EQ(shot.find([](const Pixel& p) { return !black(p); }, c.rect, false).count, 0);
    }
}

// Checks the layout alone on three screens of two aspect ratios, 5:3 and 16:9, then draws one of
// them to see that the parts are visible.
TEST_F(UiDraw, HudDemoKeepsItsShapeFromSmallToLargeScreens)
{
    TestWorld w(LONGSHOT_SCENES_DIR);
    w.loadText(R"({"name": "Hud", "objects": [{"name": "Hud", "template": "hud_demo"}]})");
    SceneObject* panel = w.scene().findPath("Hud/Panel");
    SceneObject* fire = w.scene().findPath("Hud/Fire");
    SceneObject* zoom = w.scene().findPath("Hud/Zoom");
    // Fatal, since the pointers are dereferenced from here on.
    ASSERT_TRUE(panel && fire && zoom);
    ASSERT_TRUE(fire->getBehaviour<UiButton>());
    EXPECT_EQ(fire->getBehaviour<UiButton>()->label, "FIRE");
    ASSERT_TRUE(zoom->getBehaviour<UiSlider>());

    for (const glm::ivec2 screen :
        {glm::ivec2 {800, 480}, glm::ivec2 {1280, 720}, glm::ivec2 {2560, 1440}}) {
        SCOPED_TRACE(std::to_string(screen.x));
        const float h = static_cast<float>(screen.y);
        const Rect p = UiLayout::rectOf(*panel, screen), f = UiLayout::rectOf(*fire, screen),
                   z = UiLayout::rectOf(*zoom, screen);
        // The panel must keep to the top left quarter and the fire button to the bottom right one,
        // while the zoom slider stands upright in the rightmost fifth.
        EXPECT_LT(p.x + p.width, screen.x / 2.0f);
        EXPECT_LT(p.y + p.height, h / 2);
        EXPECT_GT(f.x, screen.x / 2.0f);
        EXPECT_GT(f.y, h / 2);
        EXPECT_GT(z.x, screen.x * 0.8f);
        EXPECT_GT(z.height, z.width);
        // Sizes follow the screen's height, so shapes stay the same.
        EXPECT_NEAR(p.width / h, UiLayout::rectOf(*panel, {800, 480}).width / 480, 1e-4);
        EXPECT_NEAR(f.width / f.height,
            UiLayout::rectOf(*fire, {800, 480}).width / UiLayout::rectOf(*fire, {800, 480}).height,
            1e-4);
    }

    const Shot shot = draw(w, {1280, 720}, {0.5f, 0.5f, 0.5f, 1});
    const Rect p = UiLayout::rectOf(*panel, {1280, 720});
    const Rect f = UiLayout::rectOf(*fire, {1280, 720});
    // The grey background adds up to about 384, so 600 counts neither it nor anything darker.
    auto lit = [](const Pixel& px) { return px.r + px.g + px.b > 600; };
    EXPECT_GT(shot.find(lit, p).count, 100); // the title's letters
    EXPECT_GT(shot.find(lit, f).count, 100); // the icon and its label
    // The panel darkens what is behind it, near its right edge where no text is.
    const Pixel behind
        = shot.at(static_cast<int>(p.x + p.width - 8), static_cast<int>(p.y + p.height / 2));
    // Half of the background's 384 is 192: the panel must take away more than half of the light
    // behind it.
    EXPECT_LT(behind.r + behind.g + behind.b, 3 * 128 / 2);
    // rfind with position 0 matches at the start of the line alone. The log is the suite's, so
    // complaints from tests that ran earlier fail this one too.
    for (const std::string& line : log_->lines())
        EXPECT_EQ(line.rfind("GlUi:", 0), std::string::npos) << line;
}

} // namespace
