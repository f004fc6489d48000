#pragma once

#include "engine/core/Rect.h"
#include "engine/ui/Overlay.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A TrueType font rasterised once into a single-channel atlas at a few pixel sizes, and the
// layout of text with it. Text is UTF-8; '\n' starts a new line and a line wider than its
// rectangle breaks between words. Characters the atlas lacks show as '?'.
class FontAtlas {
public:
    // Where a glyph goes on screen and where it is in the atlas (0 to 1).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    // Null with `error` set when the file cannot be read or is no font.
    static std::unique_ptr<FontAtlas> load(const std::string& path, std::string& error);
    ~FontAtlas();

    int width() const { return width_; }
    int height() const { return height_; }
    // Coverage, one byte a pixel, rows from the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // The glyphs of `text` at `pixelSize` (ascender to descender), placed in `rect` as `align`
    // says. A rectangle of no width does not break lines.
    std::vector<Quad> layout(
        std::string_view text, float pixelSize, const Rect& rect, Overlay::Align align) const;
    // The width of the widest line, unbroken.
    float width(std::string_view text, float pixelSize) const;

private:
    struct Glyph {
        float x0, y0, x1, y1; // the quad from the pen on the baseline, in baked pixels
        float u0, v0, u1, v1;
        float advance;
    };
    struct Size {
        float pixels;
        float ascent, descent, lineGap;
        std::vector<Glyph> glyphs; // in the order of glyphIndex
    };
    struct Line {
        std::vector<int> glyphs;
        float width = 0;
    };

    FontAtlas() = default;
    bool bake(const std::vector<uint8_t>& file, int width, int height);
    const Size& sizeFor(float pixelSize) const;
    std::vector<Line> lines(
        std::string_view text, const Size& size, float scale, float maxWidth) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<Size> sizes_;
};
