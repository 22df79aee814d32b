// Text layout and drawing with FreeType, fonts matched by fontconfig.
#include "imaging/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/draw.h"
#include "imaging/pixel_blend.h"

namespace vel::imaging {
namespace {

// Pixel em height used when the record's height is 0. Every pixel size is also limited to 1 ..
// kMaxPixelSize.
constexpr int kDefaultHeight = 16;
constexpr int kMaxPixelSize = 1000;

// The face last asked for, kept open: text is usually drawn many times in one font. The
// fontconfig configuration is our own (not the process's default one, which a host may use
// itself), loaded once and destroyed at exit.
struct FontCache {
    // Created on first use by font_config and destroyed only by release_fonts.
    FcConfig* config = nullptr;
    bool release_at_exit = false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // open_face returns the cached face only when the request's key equals this.
    std::string key;  // face name, weight and slant asked for
    // Set by open_face when the match is lighter or less slanted than asked. draw_text then
    // emboldens or slants outlines, and layout widens each glyph.
    bool synthetic_bold = false;
    bool synthetic_italic = false;
};
FontCache g_fonts;

// Little-endian: bytes 10 00 00 00 read as 16. The sign comes from the top bit of the fourth byte.
int32_t read_i32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}
void write_i32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Weights are OpenType values. Zero or negative means regular (400); others are limited to 1 ..
// 1000 before conversion to fontconfig's scale, where 700 becomes FC_WEIGHT_BOLD.
int fc_weight(int32_t weight) {
    const int w = weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
    return FcWeightFromOpenType(w);
}

// Matches the font through fontconfig; its best match for an unknown name is the default
// font. Returns the file and face index, and what the match lacks of the request.
FcConfig* font_config() {
    // Loads the configuration on the first call and registers release_fonts at exit only once. A
    // failed load returns null and is tried again on the next call.
    FontCache& c = g_fonts;
    if (!c.config) c.config = FcInitLoadConfigAndFonts();
    if (c.config && !c.release_at_exit) {
        c.release_at_exit = true;
        std::atexit([] { release_fonts(); });
    }
    return c.config;
}

bool match_font(const std::string& name, int32_t weight, bool italic, std::string& file,
                int& index, bool& need_bold, bool& need_italic) {
    FcConfig* config = font_config();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // Without a family the pattern carries only weight, slant and scalability, so fontconfig
    // answers with its default font for them.
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    const int want_weight = fc_weight(weight);
    FcPatternAddInteger(pattern, FC_WEIGHT, want_weight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps run before FcFontMatch, so configuration rules and default values
    // fill in the pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (ok) {
        // The path belongs to match, so it is copied before match is destroyed below.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        int got_weight = FC_WEIGHT_REGULAR, got_slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &got_weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &got_slant);
        // Bold is synthesised only when at least demibold was asked and the match is lighter.
        // Italic is synthesised only when a roman face came back, so an oblique match is used as
        // it is.
        need_bold = want_weight >= FC_WEIGHT_DEMIBOLD && got_weight < FC_WEIGHT_DEMIBOLD;
        need_italic = italic && got_slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

// The face name as a string: at most 32 bytes, up to the first NUL; a name that is not
// valid UTF-8 is not passed on (the default font is used).
std::string face_name(const LogicalFont& font) {
    // strnlen stops at the array's end, so a name filling every byte without a NUL is read up to
    // that end.
    const size_t n = strnlen(font.face_name, sizeof font.face_name);
    std::string name(font.face_name, n);
    int chars = 0, width = 0;
    // A name that FcUtf8Len rejects is cleared, so matching falls back to the default font.
    if (!name.empty() &&
        !FcUtf8Len(reinterpret_cast<const FcChar8*>(name.data()), static_cast<int>(n), &chars,
                   &width))
        name.clear();
    return name;
}

FT_Face open_face(const LogicalFont& font) {
    FontCache& c = g_fonts;
    const std::string name = face_name(font);
    const bool italic = font.italic != 0;
    // The key uses the fontconfig weight, so requests whose weights convert to the same value
    // share the cached face.
    const std::string key = name + '\n' + std::to_string(fc_weight(font.weight)) + '\n' +
                            (italic ? "i" : "r");
    if (c.face && c.key == key) return c.face;
    if (!c.library && FT_Init_FreeType(&c.library) != 0) {
        c.library = nullptr;
        return nullptr;
    }
    // The old face is closed and the key cleared before matching. A failed open therefore leaves
    // no face cached, and the next call tries again.
    if (c.face) {
        FT_Done_Face(c.face);
        c.face = nullptr;
        c.key.clear();
    }
    std::string file;
    int index = 0;
    bool bold = false, slant = false;
    FT_Face face = nullptr;
    if (match_font(name, font.weight, italic, file, index, bold, slant) &&
        FT_New_Face(c.library, file.c_str(), index, &face) != 0)
        face = nullptr;
    // If the named match cannot be opened, the default font for the same weight and slant is
    // tried, and bold and slant then come from that second match.
    if (!face && !name.empty() && match_font("", font.weight, italic, file, index, bold, slant) &&
        FT_New_Face(c.library, file.c_str(), index, &face) != 0)
        face = nullptr;
    if (!face) return nullptr;
    // Selects the Unicode charmap so that FT_Get_Char_Index takes code points.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    c.face = face;
    c.key = key;
    c.synthetic_bold = bold;
    c.synthetic_italic = slant;
    return face;
}

// Sets the face's pixel size from the record's height and width.
bool size_face(FT_Face face, const LogicalFont& font) {
    // A negative height is the em height itself in pixels. A positive height is the whole cell
    // from ascender to descender, scaled to an em: height 20 with 2048 units per em and a
    // 2400-unit cell gives 20 × 2048 / 2400 = 17.
    int64_t em = kDefaultHeight;
    if (font.height < 0) {
        em = -int64_t{font.height};
    } else if (font.height > 0) {
        em = font.height;
        if (FT_IS_SCALABLE(face) && face->ascender - face->descender > 0)
            em = int64_t{font.height} * face->units_per_EM / (face->ascender - face->descender);
    }
    em = std::clamp<int64_t>(em, 1, kMaxPixelSize);
    int64_t em_x = 0;  // 0: as high
    // A positive width sets the average character width: width 8 with 2048 units per em and
    // xAvgCharWidth 1024 gives an em width of 16. Otherwise em_x stays 0, which FreeType takes as
    // equal to the height.
    if (font.width > 0 && FT_IS_SCALABLE(face)) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->xAvgCharWidth > 0)
            em_x = std::clamp<int64_t>(int64_t{font.width} * face->units_per_EM / os2->xAvgCharWidth,
                                       1, kMaxPixelSize);
    }
    // A bitmap face without a matching size fails here and falls back to its first fixed size.
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em_x), static_cast<FT_UInt>(em)) == 0)
        return true;
    // A face with fixed sizes only: its first size.
    return face->num_fixed_sizes > 0 && FT_Select_Size(face, 0) == 0;
}

// Decodes one UTF-8 character at s[i] (i < n), moving i past it. Malformed sequences give
// U+FFFD and move by one byte.
uint32_t next_char(const unsigned char* s, size_t n, size_t& i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    // The lead byte fixes the sequence length and its payload bits. min is the smallest code point
    // that needs this length, which rejects overlong forms.
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + len > n) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Example: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
        cp = cp << 6 | (s[i + k] & 0x3F);
    }
    // Values above U+10FFFF and UTF-16 surrogates are rejected too. C0 80 thus yields U+FFFD for
    // C0 and again for the lone 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Rounds a 26.6 fixed-point value to the nearest pixel: 608 (9.5 px) becomes (608 + 32) >> 6 = 10.
int to_pixels(FT_Pos v26_6) { return static_cast<int>((v26_6 + 32) >> 6); }

struct Item {
    uint32_t glyph = 0;
    int advance = 0;  // pixels, kerning with the previous item included
    bool space = false;
};

// Breaks one paragraph (no newline inside) into lines of at most `width` pixels.
class LineBuilder {
public:
    LineBuilder(TextLayout& out, int width, int max_height)
        : out_(out), width_(width), max_height_(max_height) {}

    // Lines stop once their combined height reaches max_height. With line height 20 and max_height
    // 50 a third line is still made, since 2 × 20 < 50, and it reaches past the limit.
    bool full() const {
        return static_cast<int64_t>(out_.lines.size()) * out_.line_height >= max_height_;
    }

    // Every call starts at least one line, so an empty paragraph still takes one line height.
    void paragraph(const std::vector<Item>& items) {
        start_line();
        size_t i = 0;
        bool after_wrap = false;
        while (i < items.size() && !full()) {
            if (items[i].space) {
                // Spaces move the pen but are never placed. They become gaps between words, and at
                // a line's end they do not count toward ink_right.
                if (!after_wrap) pen_ += items[i].advance;
                ++i;
                continue;
            }
            size_t j = i;
            int64_t word = 0;
            while (j < items.size() && !items[j].space) word += items[j++].advance;
            after_wrap = false;
            if (pen_ + word <= width_) {
                for (; i < j; ++i) place(items[i]);
                continue;
            }
            // When the word does not fit and the line already has ink, the line ends and the same
            // word is tried again on a fresh line. The spaces before it no longer count there.
            if (has_ink_) {  // the word goes to the next line
                finish_line();
                start_line();
                after_wrap = true;
                continue;
            }
            // A word wider than the line: broken between characters, one at least per line.
            while (i < j && !full()) {
                if (has_ink_ && pen_ + items[i].advance > width_) {
                    finish_line();
                    start_line();
                }
                place(items[i++]);
            }
        }
        finish_line();
    }

private:
    void start_line() {
        pen_ = 0;
        ink_right_ = 0;
        has_ink_ = false;
        first_ = out_.glyphs.size();
    }
    void place(const Item& item) {
        // Baselines fall one line height apart, starting at the ascent: line index 2 with ascent
        // 15 and line height 20 has baseline 55.
        const int baseline = out_.ascent + static_cast<int>(out_.lines.size()) * out_.line_height;
        out_.glyphs.push_back({item.glyph, static_cast<int>(pen_), baseline});
        pen_ += item.advance;
        ink_right_ = pen_;
        has_ink_ = true;
    }
    void finish_line() {
        if (full()) return;
        TextLine line;
        line.baseline = out_.ascent + static_cast<int>(out_.lines.size()) * out_.line_height;
        // ink_right is the pen after the last placed glyph, capped at the line width. It is how
        // far underline and strike-out reach.
        line.ink_right = static_cast<int>(std::min<int64_t>(ink_right_, width_));
        line.first = first_;
        line.count = out_.glyphs.size() - first_;
        out_.lines.push_back(line);
    }

    TextLayout& out_;
    // Held in 64 bits, so pen positions, word widths and lines × line height are compared without
    // int overflow.
    int64_t width_, max_height_;
    int64_t pen_ = 0, ink_right_ = 0;
    bool has_ink_ = false;
    size_t first_ = 0;
};

bool layout_with_face(FT_Face face, const char* utf8, size_t length, int width, int max_height,
                      TextLayout& out) {
    // The layout is reset first, so on every return it holds only this call's metrics and lines.
    out = TextLayout{};
    const FT_Size_Metrics& m = face->size->metrics;
    out.ascent = std::max(1, to_pixels(m.ascender));
    const int descent = std::max(0, to_pixels(-m.descender));
    // Line height is at least ascent plus descent, so lines do not overlap even when the font's
    // own height is smaller.
    out.line_height = std::max({1, out.ascent + descent, to_pixels(m.height)});
    if (FT_IS_SCALABLE(face)) {
        out.bar_thickness =
            std::max(1, to_pixels(FT_MulFix(face->underline_thickness, m.y_scale)));
        // underline_position is negative below the baseline, so negating it gives a downward
        // offset. FT_MulFix with y_scale turns font units into 26.6 pixels.
        out.underline_offset =
            std::max(1, to_pixels(FT_MulFix(-face->underline_position, m.y_scale)));
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        out.strike_offset = os2 && os2->yStrikeoutPosition > 0
                                ? to_pixels(FT_MulFix(os2->yStrikeoutPosition, m.y_scale))
                                : out.ascent * 3 / 10;
    } else {
        // Bitmap faces carry no underline data, so the underline goes half the descent below the
        // baseline. bar_thickness keeps the value from the reset layout.
        out.underline_offset = std::max(1, descent / 2);
        out.strike_offset = out.ascent * 3 / 10;
    }
    // With no width, no height or no text, only the metrics are returned, still as success.
    if (width <= 0 || max_height <= 0 || !utf8) return true;

    const bool kerning = FT_HAS_KERNING(face);
    // Synthetic bold adds about y_ppem / 24 pixels, at least 1, to each non-space advance. For
    // example, y_ppem 48 gives 48 × 64 / 24 = 128 in 26.6, that is 2 pixels.
    const int extra = g_fonts.synthetic_bold ? std::max(1, to_pixels(m.y_ppem * 64 / 24)) : 0;
    LineBuilder lines(out, width, max_height);
    std::vector<Item> items;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    uint32_t previous = 0;
    // The pass with i == length acts as a final newline, so the last paragraph is laid out even
    // when the text does not end with one.
    while (i <= length && !lines.full()) {
        const bool end = i == length;
        const uint32_t cp = end ? '\n' : next_char(s, length, i);
        if (cp == '\n' || cp == '\r') {
            // CR LF counts as one break, and a lone CR also breaks. previous is reset so kerning
            // never crosses lines.
            if (cp == '\r' && i < length && s[i] == '\n') ++i;
            lines.paragraph(items);
            items.clear();
            previous = 0;
            if (end) break;
            continue;
        }
        // Skipped controls leave previous unchanged, so the glyphs on either side of them still
        // kern.
        if (cp < 0x20 && cp != '\t') continue;  // other control characters draw nothing
        const bool space = cp == ' ' || cp == '\t';
        const uint32_t glyph = FT_Get_Char_Index(face, space ? ' ' : cp);
        FT_Fixed advance = 0;
        FT_Get_Advance(face, glyph, FT_LOAD_DEFAULT, &advance);
        // The unscaled-load flag is absent, so the advance arrives in 16.16 pixels. Adding 0x8000
        // before the shift rounds it to nearest.
        int px = static_cast<int>((advance + 0x8000) >> 16) + (space ? 0 : extra);
        // Glyph 0, a missing character, is never kerned. A kerned advance below zero is stored as
        // 0.
        if (kerning && previous && glyph) {
            FT_Vector delta{0, 0};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                px += to_pixels(delta.x);
        }
        items.push_back({glyph, std::max(0, px), space});
        previous = glyph;
    }
    return true;
}

void blend_coverage(const ImageView& image, uint8_t* p, int r, int g, int b, int grey,
                    int k, TextBlend blend) {
    // k is the coverage already scaled by the colour's alpha. blend chooses between the
    // premultiplied and straight blends.
    if (blend == TextBlend::Premultiplied)
        detail::blend_over_premultiplied(p, image.bpp, r, g, b, grey, k);
    else
        detail::blend_over(p, image.bpp, r, g, b, grey, k);
}

}  // namespace

// Fields sit at fixed offsets, with 32-bit values little-endian: height at 0, width at 4,
// escapement at 8, orientation at 12 and weight at 16. Eight single bytes follow from 20, and the
// face name from 28. A null pointer gives a default LogicalFont.
LogicalFont font_from_bytes(const uint8_t* b) {
    LogicalFont f;
    if (!b) return f;
    f.height = read_i32(b);
    f.width = read_i32(b + 4);
    f.escapement = read_i32(b + 8);
    f.orientation = read_i32(b + 12);
    f.weight = read_i32(b + 16);
    f.italic = b[20];
    f.underline = b[21];
    f.strike_out = b[22];
    f.char_set = b[23];
    f.out_precision = b[24];
    f.clip_precision = b[25];
    f.quality = b[26];
    f.pitch_and_family = b[27];
    std::memcpy(f.face_name, b + 28, sizeof f.face_name);
    return f;
}

// Writes the same layout that font_from_bytes reads, so the two round-trip. A null buffer is left
// untouched.
void font_to_bytes(const LogicalFont& f, uint8_t* b) {
    if (!b) return;
    write_i32(b, f.height);
    write_i32(b + 4, f.width);
    write_i32(b + 8, f.escapement);
    write_i32(b + 12, f.orientation);
    write_i32(b + 16, f.weight);
    b[20] = f.italic;
    b[21] = f.underline;
    b[22] = f.strike_out;
    b[23] = f.char_set;
    b[24] = f.out_precision;
    b[25] = f.clip_precision;
    b[26] = f.quality;
    b[27] = f.pitch_and_family;
    std::memcpy(b + 28, f.face_name, sizeof f.face_name);
}

bool layout_text(const char* utf8, size_t length, const LogicalFont& font, int width,
                 int max_height, TextLayout& out) {
    FT_Face face = open_face(font);
    if (!face || !size_face(face, font)) return false;
    // The text ends at the first NUL within length. A null pointer is passed on and yields metrics
    // only.
    if (utf8) length = strnlen(utf8, length);
    return layout_with_face(face, utf8, length, width, max_height, out);
}

bool draw_text(const ImageView& image, const char* utf8, const LogicalFont& font,
               const TextRect& rect, uint32_t colour, TextBlend blend) {
    if (!image.valid() || image.bpp == 8 || !utf8) return false;
    // The rectangle clipped to the picture; positions in 64 bits, as any int is accepted.
    const int64_t left = rect.left, top = rect.top;
    // The clip is the rectangle intersected with the picture. Its edges are 64-bit, so differences
    // and offsets built from any int stay exact.
    const int64_t clip_l = std::max<int64_t>(left, 0), clip_t = std::max<int64_t>(top, 0);
    const int64_t clip_r = std::min<int64_t>(rect.right, image.width);
    const int64_t clip_b = std::min<int64_t>(rect.bottom, image.height);
    FT_Face face = open_face(font);
    // The font is opened and sized before the empty-clip test, so a font failure reports false
    // even when nothing would be drawn.
    if (!face || !size_face(face, font)) return false;
    if (clip_l >= clip_r || clip_t >= clip_b) return true;

    // Lines wrap at the rectangle's full width, not the clipped one, so clipping never changes
    // where lines break. The width is capped at 2^30 to fit an int.
    const int64_t width = std::min<int64_t>(int64_t{rect.right} - left, 1 << 30);
    // Height runs from the rectangle's top to the clipped bottom, so no lines are laid out below
    // what can be seen.
    const int64_t height = std::min<int64_t>(clip_b - top, 1 << 30);
    TextLayout layout;
    if (!layout_with_face(face, utf8, std::strlen(utf8), static_cast<int>(width),
                          static_cast<int>(height), layout))
        return false;

    // Colour bytes from low to high are red, green, blue and alpha, so 0x800000FF is red at alpha
    // 128.
    const int r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    const int alpha = (colour >> 24) & 0xff;
    const int grey = grey_of(r, g, b);
    const auto blit = [&](int64_t x0, int64_t y0, const uint8_t* cover, int w, int h,
                          ptrdiff_t pitch) {
        const int64_t ys = std::max(y0, clip_t), ye = std::min(y0 + h, clip_b);
        const int64_t xs = std::max(x0, clip_l), xe = std::min(x0 + w, clip_r);
        for (int64_t y = ys; y < ye; ++y) {
            // A null coverage buffer draws a solid box, which the underline and strike-out bars
            // use.
            const uint8_t* c = cover ? cover + (y - y0) * pitch : nullptr;
            uint8_t* p = image.row(static_cast<int>(y)) + xs * image.bpp;
            for (int64_t x = xs; x < xe; ++x, p += image.bpp) {
                const int cov = c ? c[x - x0] : 255;
                // Coverage times alpha, rounded: coverage 255 at alpha 128 gives (32640 + 127) /
                // 255 = 128. Alpha 0 draws nothing.
                const int k = (cov * alpha + 127) / 255;
                if (k > 0) blend_coverage(image, p, r, g, b, grey, k, blend);
            }
        }
    };

    // Read after open_face, so the flags belong to the face that was just opened.
    const bool bold = g_fonts.synthetic_bold, oblique = g_fonts.synthetic_italic;
    for (const TextLine& line : layout.lines) {
        for (size_t n = line.first; n < line.first + line.count; ++n) {
            const PlacedGlyph& pg = layout.glyphs[n];
            const int64_t gx = left + pg.x, gy = top + pg.baseline;
            if (FT_Load_Glyph(face, pg.glyph, FT_LOAD_DEFAULT) != 0) continue;
            FT_GlyphSlot slot = face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (bold) FT_GlyphSlot_Embolden(slot);
                if (oblique) FT_GlyphSlot_Oblique(slot);
            }
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bm = slot->bitmap;
            // Only 8-bit grey bitmaps whose rows run top down are blended; any other glyph is
            // skipped.
            if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer || bm.pitch < 0) continue;
            // bitmap_left is measured from the pen, and bitmap_top upward from the baseline, so
            // the bitmap's top row lies bitmap_top pixels above the baseline.
            blit(gx + slot->bitmap_left, gy - slot->bitmap_top, bm.buffer,
                 static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch);
        }
        const int64_t base = top + line.baseline;
        const int t = layout.bar_thickness;
        if (font.underline && line.ink_right > 0)
            blit(left, base + layout.underline_offset - t / 2, nullptr, line.ink_right, t, 0);
        if (font.strike_out && line.ink_right > 0)
            blit(left, base - layout.strike_offset, nullptr, line.ink_right, t, 0);
    }
    return true;
}

// Closes the face before its library and nulls every handle, so a second call does nothing and
// later text calls load everything again. release_at_exit stays set, so the exit handler is not
// registered twice.
void release_fonts() noexcept {
    FontCache& c = g_fonts;
    if (c.face) FT_Done_Face(c.face);
    if (c.library) FT_Done_FreeType(c.library);
    if (c.config) FcConfigDestroy(c.config);
    c.face = nullptr;
    c.library = nullptr;
    c.config = nullptr;
    c.key.clear();
}

}  // namespace vel::imaging
