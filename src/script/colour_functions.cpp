// The colour-model reads and writes, and the colours of the tool settings. Getters
// convert the pixel's R, G, B (alpha ignored; outside the page black); setters write
// R, G, B and keep alpha.
#include <algorithm>

#include "brush/tool_settings.h"
#include "imaging/color_models.h"
#include "script/run_context.h"
#include "script/script_args.h"
#include "script/script_functions.h"

namespace vel::script {
namespace {
// Byte-to-unit factor: byte 255 reads as 1.0 and byte 128 as about 0.502.
constexpr double kInv255 = 1.0 / 255.0;
// The bytes read for any coordinate outside the page; the getters use only its first three.
constexpr uint8_t kBlack[4] = {0, 0, 0, 0};

// R, G, B (0..1) of the pixel the coordinate arguments name, black outside the page.
void read_rgb(lua_State* state, double& r, double& g, double& b, const uint8_t** bytes = nullptr) {
    const RunContext& ctx = run_context();
    // offset gives -1 for any coordinate off the page, including the INT32_MIN that coord_arg
    // returns for values too large for 32 bits.
    const ptrdiff_t at = ctx.offset(coord_arg(state, 1), coord_arg(state, 2));
    // Reads follow read_buffer, so with single_buffer on they see writes this run has already made
    // to dst.
    const uint8_t* p = at < 0 ? kBlack : ctx.read_buffer() + at;
    r = p[0] * kInv255;
    g = p[1] * kInv255;
    b = p[2] * kInv255;
    // Only get_lab asks for the bytes, because rgb8_to_xyz takes them directly rather than the
    // 0..1 values.
    if (bytes) *bytes = p;
}

void write_rgb(lua_State* state, const uint8_t rgb[3]) {
    const RunContext& ctx = run_context();
    const ptrdiff_t at = ctx.offset(coord_arg(state, 1), coord_arg(state, 2));
    // Writes off the page are dropped without notice, and byte 3 (alpha) of dst is never touched.
    if (at < 0) return;
    uint8_t* p = ctx.dst + at;
    p[0] = rgb[0];
    p[1] = rgb[1];
    p[2] = rgb[2];
}

int push3(lua_State* state, double a, double b, double c) {
    lua_pushnumber(state, a);
    lua_pushnumber(state, b);
    lua_pushnumber(state, c);
    return 3;
}

// Lab arguments are not clamped, but values beyond any colour are held where the
// conversion stays finite.
double finite_arg(lua_State* state, int i) { return std::clamp(number_arg(state, i), -1e6, 1e6); }

// Tool colours are 16-bit and only the high byte is kept, so 0xFFFF gives 255/255 = 1.0 and 0x80FF
// gives 128/255, about 0.502.
int push_colour(lua_State* state, uint16_t r, uint16_t g, uint16_t b) {
    return push3(state, (r >> 8) * kInv255, (g >> 8) * kInv255, (b >> 8) * kInv255);
}

int push_bank(lua_State* state, int bank) {
    const brush::ToolSettings& t = brush::settings();
    return push_colour(state, t.bank_r[bank], t.bank_g[bank], t.bank_b[bank]);
}
}  // namespace

int get_hsv(lua_State* state) {
    double r, g, b;
    read_rgb(state, r, g, b);
    double h = 0, s = 0, v = 0;
    imaging::rgb_to_hsv(r, g, b, h, s, v);
    return push3(state, h, s, v);
}

int set_hsv(lua_State* state) {
    // Hue is held to 0..359 and saturation and value to 0..1, so hue 400 becomes 359 and -5
    // becomes 0.
    const double h = std::clamp(number_arg(state, 3), 0.0, 359.0);
    const double s = std::clamp(number_arg(state, 4), 0.0, 1.0);
    const double v = std::clamp(number_arg(state, 5), 0.0, 1.0);
    double r, g, b;
    imaging::hsv_to_rgb(h, s, v, r, g, b);
    // channel_byte truncates: a red of 0.5 gives 127.5 and is written as 127.
    const uint8_t rgb[3] = {channel_byte(r), channel_byte(g), channel_byte(b)};
    write_rgb(state, rgb);
    return 0;
}

int get_hsl(lua_State* state) {
    double r, g, b;
    read_rgb(state, r, g, b);
    double h = 0, s = 0, l = 0;
    imaging::rgb_to_hsl(r, g, b, h, s, l);
    return push3(state, h, s, l);
}

int set_hsl(lua_State* state) {
    const double h = std::clamp(number_arg(state, 3), 0.0, 359.0);
    const double s = std::clamp(number_arg(state, 4), 0.0, 1.0);
    const double l = std::clamp(number_arg(state, 5), 0.0, 1.0);
    uint8_t rgb[3];
    imaging::hsl_to_rgb(h, s, l, rgb);
    write_rgb(state, rgb);
    return 0;
}

int get_lab(lua_State* state) {
    double r, g, b;
    const uint8_t* p = nullptr;
    read_rgb(state, r, g, b, &p);
    double x, y, z, l, a, bb;
    imaging::rgb8_to_xyz(p[0], p[1], p[2], x, y, z);
    imaging::xyz_to_lab(x, y, z, l, a, bb);
    return push3(state, l, a, bb);
}

int set_lab(lua_State* state) {
    uint8_t rgb[3];
    // Lab arguments 3..5 are only held to ±1e6 here; lab_to_rgb8 produces the bytes itself.
    imaging::lab_to_rgb8(finite_arg(state, 3), finite_arg(state, 4), finite_arg(state, 5), rgb);
    write_rgb(state, rgb);
    return 0;
}

int get_cmyk(lua_State* state) {
    double r, g, b;
    read_rgb(state, r, g, b);
    // CMY starts as the complement of RGB; cmy_to_cmyk then splits off k in place and adjusts c,
    // m, y, and all four are returned.
    double c = 1 - r, m = 1 - g, y = 1 - b, k = 0;
    imaging::cmy_to_cmyk(c, m, y, k);
    push3(state, c, m, y);
    lua_pushnumber(state, k);
    return 4;
}

int set_cmyk(lua_State* state) {
    // k is argument 6 and is applied to each of the channel arguments 3..5.
    const double k = finite_arg(state, 6);
    const uint8_t rgb[3] = {imaging::cmyk_channel_to_byte(finite_arg(state, 3), k),
                            imaging::cmyk_channel_to_byte(finite_arg(state, 4), k),
                            imaging::cmyk_channel_to_byte(finite_arg(state, 5), k)};
    write_rgb(state, rgb);
    return 0;
}

int get_color(lua_State* state) {
    const brush::ToolSettings& t = brush::settings();
    return push_colour(state, t.color[0], t.color[1], t.color[2]);
}
// The four bank getters index the bank arrays at 0..3.
int get_color1(lua_State* state) { return push_bank(state, 0); }
int get_color2(lua_State* state) { return push_bank(state, 1); }
int get_color3(lua_State* state) { return push_bank(state, 2); }
int get_color4(lua_State* state) { return push_bank(state, 3); }

}  // namespace vel::script
