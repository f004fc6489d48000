/*
 * Bakes one font at several pixel sizes into a single coverage picture, then lays text out from
 * the stored metrics without reading the font again. load tries bake with ever larger atlases
 * until the glyphs fit. Text goes through paragraphs to glyph indices, through lines for the word
 * breaks and through layout to quads; width stops after lines. glyphIndex and bake must agree on
 * the order of glyphs, since an index is used directly in Size::glyphs.
 */
#include "engine/backends/gl/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr int kFirstChar = 32;
constexpr int kCharCount = 95; // ' ' to '~'
// Beyond ASCII: what game texts are likely to need (degrees, times, dots, ellipsis, dashes, euro).
constexpr std::array<int, 9> kExtraChars {
    0x00B0, 0x00D7, 0x00B7, 0x2022, 0x2026, 0x2013, 0x2014, 0x20AC, 0x00A9};
// Sizes a step of about 1.35 apart: any asked size is drawn from a bake at most that much
// larger, shrunk, which stays sharp with linear filtering.
constexpr std::array<float, 7> kBakedSizes {13, 18, 24, 32, 44, 60, 84};
// Width and height, tried in this order, so the smallest atlas that fits is kept.
constexpr std::array<std::array<int, 2>, 3> kAtlasSizes {
    {{1024, 1024}, {2048, 1024}, {2048, 2048}}};

// Glyph indices, not codepoints: the space is 32 - 32 = 0 and '?' is 63 - 32 = 31.
constexpr int kSpace = 0;
constexpr int kQuestion = '?' - kFirstChar;

// ASCII comes first, then the extras in their array's order: '~' gives 94, 0x00B0 gives 95 and
// 0x00A9 gives 103. Anything else becomes '?', so the result is a valid index into a baked size.
int glyphIndex(int codepoint)
{
    if (codepoint >= kFirstChar && codepoint < kFirstChar + kCharCount)
        return codepoint - kFirstChar;
    const auto it = std::find(kExtraChars.begin(), kExtraChars.end(), codepoint);
    return it == kExtraChars.end() ? kQuestion
                                   : kCharCount + static_cast<int>(it - kExtraChars.begin());
}

// UTF-8 to glyph indices, one paragraph a vector; a malformed byte reads as '?'.
std::vector<std::vector<int>> paragraphs(std::string_view text)
{
    // Starts with one paragraph, so empty text still makes one empty line.
    std::vector<std::vector<int>> out(1);
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a character.
        const int extra = lead < 0x80 ? 0
            : (lead >> 5) == 0x6      ? 1
            : (lead >> 4) == 0xE      ? 2
            : (lead >> 3) == 0x1E     ? 3
                                      : -1;
        // The mask keeps the lead's payload bits and each following byte adds six: E2 82 AC goes
        // 0x2, 0x82, 0x20AC, the euro sign.
        int codepoint = extra == 0 ? lead
            : extra == 1           ? lead & 0x1F
            : extra == 2           ? lead & 0x0F
                                   : lead & 0x07;
        // Counts the lead byte, so the outer loop moves on even when nothing valid follows.
        size_t used = 1;
        for (int k = 0; k < extra && i + used < text.size(); ++k, ++used) {
            const auto next = static_cast<unsigned char>(text[i + used]);
            // The offending byte is not counted in used, so it is read again as the start of the
            // next character.
            if ((next >> 6) != 0x2)
                break;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        const bool whole = extra >= 0 && used == static_cast<size_t>(extra) + 1;
        i += used;
        if (codepoint == '\n')
            out.emplace_back();
        else if (codepoint == '\t')
            out.back().push_back(kSpace);
        else if (codepoint != '\r')
            out.back().push_back(whole ? glyphIndex(codepoint) : kQuestion);
    }
    return out;
}

} // namespace

FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no font at " + path;
        return nullptr;
    }
    const std::vector<uint8_t> file {
        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (file.empty()) {
        error = "the font " + path + " is empty";
        return nullptr;
    }
    // The constructor is private, out of make_unique's reach.
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    for (const auto& [w, h] : kAtlasSizes)
        if (atlas->bake(file, w, h))
            return atlas;
    error = "cannot bake the font " + path;
    return nullptr;
}

// False when the file is no font or the glyphs do not fit. It can be called again on the same
// atlas, as load does: pixels_ and sizes_ are filled afresh.
bool FontAtlas::bake(const std::vector<uint8_t>& file, int width, int height)
{
    stbtt_fontinfo info;
    const int offset = stbtt_GetFontOffsetForIndex(file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, file.data(), offset))
        return false;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);

    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0);
    // A copy, because stb's range takes a pointer to non-const codepoints.
    std::array<int, kExtraChars.size()> extras = kExtraChars;
    std::vector<std::vector<stbtt_packedchar>> packed(kBakedSizes.size());
    std::vector<stbtt_pack_range> ranges;
    for (size_t i = 0; i < kBakedSizes.size(); ++i) {
        // Sized before data() is taken: the ranges keep raw pointers into these vectors until
        // packing is done.
        packed[i].resize(kCharCount + kExtraChars.size());
        ranges.push_back({kBakedSizes[i], kFirstChar, nullptr, kCharCount, packed[i].data(), 0, 0});
        // Written right behind the ASCII glyphs, where glyphIndex expects the extras.
        ranges.push_back({kBakedSizes[i], 0, extras.data(), static_cast<int>(extras.size()),
            packed[i].data() + kCharCount, 0, 0});
    }
    stbtt_pack_context context;
    // One pixel of padding keeps linear filtering from picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&context, pixels_.data(), width, height, 0, 1, nullptr))
        return false;
    stbtt_PackSetOversampling(&context, 1, 1);
    const int fitted = stbtt_PackFontRanges(
        &context, file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
    // Ended before the result is looked at, so the packer's memory is freed on failure too.
    stbtt_PackEnd(&context);
    if (!fitted)
        return false;

    sizes_.clear();
    for (size_t i = 0; i < kBakedSizes.size(); ++i) {
        // Maps font units so that ascent minus descent equals the baked size: with ascent 1500 and
        // descent -500, size 24 gives 0.012, so 18 above the baseline and -6 below.
        const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSizes[i]);
        Size size {kBakedSizes[i], ascent * scale, descent * scale, lineGap * scale, {}};
        for (const stbtt_packedchar& c : packed[i])
            size.glyphs.push_back({c.xoff, c.yoff, c.xoff2, c.yoff2,
                c.x0 / static_cast<float>(width), c.y0 / static_cast<float>(height),
                c.x1 / static_cast<float>(width), c.y1 / static_cast<float>(height), c.xadvance});
        sizes_.push_back(std::move(size));
    }
    return true;
}

// Takes the first size that is large enough, which relies on kBakedSizes ascending. The 3% slack
// lets 24.5 use the 24 bake (24.5 * 0.97 = 23.8), while 25 goes to 32. Above the largest bake the
// last one is stretched. sizes_ must not be empty; layout and width check that first.
const FontAtlas::Size& FontAtlas::sizeFor(float pixelSize) const
{
    for (const Size& s : sizes_)
        if (s.pixels >= pixelSize * 0.97f)
            return s;
    return sizes_.back();
}

std::vector<FontAtlas::Line> FontAtlas::lines(
    std::string_view text, const Size& size, float scale, float maxWidth) const
{
    auto advance
        = [&](int glyph) { return size.glyphs[static_cast<size_t>(glyph)].advance * scale; };
    const float spaceWidth = advance(kSpace);
    std::vector<Line> out;
    for (const std::vector<int>& paragraph : paragraphs(text)) {
        Line line;
        bool lineHasWord = false;
        for (auto start = paragraph.begin();;) {
            // Two spaces in a row enclose an empty word, so runs of spaces keep their width.
            const auto end = std::find(start, paragraph.end(), kSpace);
            float wordWidth = 0;
            for (auto g = start; g != end; ++g)
                wordWidth += advance(*g);
            // The space at a break goes to neither line. Words of 40 and 50 with a space of 10
            // share a line at maxWidth 100 but not at 99; a single word wider than the limit stays
            // whole and sticks out.
            if (lineHasWord && maxWidth > 0 && line.width + spaceWidth + wordWidth > maxWidth) {
                out.push_back(std::move(line));
                // Moving from the line empties its glyphs but not its width, hence the reset.
                line = {};
            } else if (lineHasWord) {
                line.glyphs.push_back(kSpace);
                line.width += spaceWidth;
            }
            line.glyphs.insert(line.glyphs.end(), start, end);
            line.width += wordWidth;
            lineHasWord = true;
            if (end == paragraph.end())
                break;
            // After a trailing space this is the paragraph's end: one more pass adds the space and
            // an empty word, then stops.
            start = end + 1;
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::vector<FontAtlas::Quad> FontAtlas::layout(
    std::string_view text, float pixelSize, const Rect& rect, Overlay::Align align) const
{
    std::vector<Quad> quads;
    if (text.empty() || sizes_.empty() || pixelSize <= 0)
        return quads;
    const Size& size = sizeFor(pixelSize);
    const float scale = pixelSize / size.pixels;
    const std::vector<Line> all = lines(text, size, scale, rect.width);

    // Reads the enum as a three by three grid, row by row: value 5 gives column 1 and row 0.5, the
    // right edge at middle height. Reordering Align would break this.
    const int cell = static_cast<int>(align);
    const float column = (cell % 3) / 2.0f, row = (cell / 3) / 2.0f;
    // The descent is negative, so subtracting it adds the part below the baseline.
    const float lineHeight = (size.ascent - size.descent + size.lineGap) * scale;
    // No gap after the last line: three lines of 20 with a gap of 2 make 58.
    const float block = all.size() * lineHeight - size.lineGap * scale;
    const float top = rect.y + (rect.height - block) * row;
    for (size_t i = 0; i < all.size(); ++i) {
        // Whole pixels for the baseline and each pen position keep 1:1 glyphs crisp.
        const float baseline = std::round(top + size.ascent * scale + i * lineHeight);
        float pen = rect.x + (rect.width - all[i].width) * column;
        for (const int index : all[i].glyphs) {
            const Glyph& g = size.glyphs[static_cast<size_t>(index)];
            const float x = std::round(pen);
            // A glyph without area, such as the space, makes no quad but still moves the pen.
            if (g.x1 > g.x0)
                quads.push_back({x + g.x0 * scale, baseline + g.y0 * scale, x + g.x1 * scale,
                    baseline + g.y1 * scale, g.u0, g.v0, g.u1, g.v1});
            // The pen itself stays unrounded, so rounding errors do not add up along the line.
            pen += g.advance * scale;
        }
    }
    return quads;
}

float FontAtlas::width(std::string_view text, float pixelSize) const
{
    if (sizes_.empty() || pixelSize <= 0)
        return 0;
    const Size& size = sizeFor(pixelSize);
    float widest = 0;
    // A limit of 0 turns wrapping off, so only '\n' splits lines here.
    for (const Line& line : lines(text, size, pixelSize / size.pixels, 0))
        widest = std::max(widest, line.width);
    return widest;
}
