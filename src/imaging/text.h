// Anti-aliased text on plain image operands, with fonts found through fontconfig and drawn
// with FreeType.
//
// The font is described by the 60-byte logical-font record the engine keeps: the face is
// matched to an installed font by face name, weight and slant (fontconfig's best match, so
// an unknown or empty name falls back to the system's default font). Height is in pixels:
// negative gives the character height (the font's em size), positive the cell height
// (ascent plus descent), 0 a default of 16 pixels; sizes are limited to 1..1000 pixels.
// A positive width scales the glyphs horizontally so that the font's average character
// width becomes that many pixels. Escapement and orientation are not supported: text runs
// horizontally. Underline and strike-out draw a bar across each line's ink width.
//
// Layout: UTF-8 text (malformed bytes are shown as U+FFFD) starts with its top-left corner at
// the rectangle's top-left; lines break at newlines ("\n", "\r\n" or "\r") and wrap at
// spaces before the rectangle's right edge; a word wider than the line is broken between
// characters. Every pixel written lies inside the rectangle and the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace vel::imaging {

// The logical-font record, byte for byte (60 bytes, little-endian integers).
struct LogicalFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;  // 0: normal (400); 100..900
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;
    char face_name[32] = {};  // need not be terminated: at most 32 characters are read
};
static_assert(sizeof(LogicalFont) == 60, "the logical-font record is 60 bytes");

LogicalFont font_from_bytes(const uint8_t* bytes60);
void font_to_bytes(const LogicalFont& font, uint8_t* bytes60);

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// How coverage meets the picture (4-byte pixels; 1- and 3-byte pictures always mix).
enum class TextBlend : int32_t {
    Straight = 0,       // straight-alpha "over" onto the pixels
    Premultiplied = 4,  // "over" onto premultiplied pixels
};

// One placed glyph of a layout: its glyph index in the face and its pen position (pixels,
// relative to the rectangle's top-left; y is the baseline).
struct PlacedGlyph {
    uint32_t glyph = 0;
    int x = 0;
    int baseline = 0;
};

struct TextLine {
    int baseline = 0;    // relative to the rectangle's top
    int ink_right = 0;   // pen position at the end of the line (relative to the left)
    size_t first = 0;    // index of its first glyph in TextLayout::glyphs
    size_t count = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    int line_height = 0;
    int ascent = 0;
    int underline_offset = 0;   // below the baseline
    int strike_offset = 0;      // above the baseline
    int bar_thickness = 1;
};

// Lays out `utf8` (up to `length` bytes or the first NUL) for a line width of `width`
// pixels and a height limit of `max_height` (lines starting below it are dropped). False
// when no font could be loaded.
bool layout_text(const char* utf8, size_t length, const LogicalFont& font, int width,
                 int max_height, TextLayout& out);

// Draws `utf8` (NUL-terminated) into the rectangle (clipped to the picture) in `colour`
// (0xAABBGGRR; the alpha scales the coverage). True when drawn (also when nothing shows);
// false for an invalid view, a null text or when no font could be loaded.
bool draw_text(const ImageView& image, const char* utf8, const LogicalFont& font,
               const TextRect& rect, uint32_t colour, TextBlend blend);

// Releases the font configuration, the font library and the open face (they are made again
// when needed; also run at exit once fonts were used).
void release_fonts() noexcept;

}  // namespace vel::imaging
