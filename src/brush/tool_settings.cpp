#include "brush/tool_settings.h"

#include <algorithm>
#include <cmath>

#include "brush/brush_planes.h"
#include "brush/brush_shape.h"
#include "brush/grit.h"
#include "brush/random.h"
#include "engine/page.h"

namespace vel::brush {
namespace {
constinit ToolSettings g_settings;

uint16_t low16(int32_t v) {
    return static_cast<uint16_t>(v);
}
uint16_t high_byte_of_low(int32_t v) {
    return static_cast<uint16_t>((v & 0xff) << 8);
}

// The pixel vary arrays hold three brush sides of bytes, so a dab row of up to one side
// can start anywhere in the first side.
// The jitter arrays serve dabs, which need the brush planes: without them (no page, or a
// brush size whose planes could not be had) there is nothing to make, instead of an array
// of three times a size that may run to hundreds of millions.
uint32_t vary_array_length() {
    const int32_t b = page().brush_size;
    if (b <= 0 || !planes().shape) return 0u;
    return static_cast<uint32_t>(b) * 3u;
}
}  // namespace

ToolSettings& settings() {
    return g_settings;
}

int32_t usable_size() {
    const int32_t side = std::min({g_settings.size, page().brush_size, kMaxBrushSide});
    return std::max(side, 0);
}

int32_t usable_dab_count() {
    const int32_t side = usable_size();
    const int32_t n = std::clamp(g_settings.dab_count, 0, side);
    // A table made for a larger brush than the planes now serve samples nothing.
    for (int32_t i = 0; i < n; ++i)
        if (g_settings.scale_table[i] < 0 || g_settings.scale_table[i] >= side) return 0;
    return n;
}

void set_random_seed(uint32_t seed) {
    RandomState& r = random_state();
    r.seed = seed;
    r.generator.seed(seed);
}

void set_color(int32_t r, int32_t g, int32_t b) {
    uint16_t* c = g_settings.color;
    c[0] = high_byte_of_low(r);
    c[1] = high_byte_of_low(g);
    c[2] = high_byte_of_low(b);
    c[3] = 0xffff;
}

void set_color16(int32_t r, int32_t g, int32_t b) {
    uint16_t* c = g_settings.color;
    c[0] = low16(r);
    c[1] = low16(g);
    c[2] = low16(b);
    c[3] = 0xffff;
}

void set_color_banks(const int32_t rgb[12]) {
    for (int k = 0; k < 4; ++k) {
        g_settings.bank_r[k] = high_byte_of_low(rgb[k * 3]);
        g_settings.bank_g[k] = high_byte_of_low(rgb[k * 3 + 1]);
        g_settings.bank_b[k] = high_byte_of_low(rgb[k * 3 + 2]);
        g_settings.bank_a[k] = 0xffff;
    }
}

void set_blend_strength(int32_t s) {
    g_settings.blend_strength = s;
    if (s > 0) g_settings.blend_complement = 256 - s;
}

void set_primary_strength(int32_t s) {
    g_settings.primary_strength = s;
    if (s > 0) g_settings.primary_complement = 256 - s;
}

void set_blend_remix(int32_t flag) {
    g_settings.blend_remix = static_cast<uint8_t>(flag);
}

void set_density(int32_t d) {
    g_settings.density = d > INT32_MIN ? d - 1 : d;
}

void set_alpha(int32_t percent) {
    g_settings.alpha = percent;
    g_settings.alpha_factor = static_cast<int32_t>(percent * 1.28);
}

void set_color_vary(int32_t v) {
    g_settings.color_vary = v;
}

void set_alpha_level(int32_t level) {
    g_settings.alpha_level = level;
}

// radians = degrees x (1/180) x 3.14159 in double; the sine is taken of that product,
// the cosine of the product once rounded to single precision.
void set_rotate_mode(int32_t mode, int32_t degrees) {
    ToolSettings& s = g_settings;
    s.rotate_mode = mode;
    s.rotate_degrees = degrees;
    const double product = degrees * (1.0 / 180.0) * 3.14159;
    s.rotate_radians = static_cast<float>(product);
    s.rotate_sin = static_cast<float>(std::sin(product));
    s.rotate_cos = static_cast<float>(std::cos(static_cast<double>(s.rotate_radians)));
}

void set_mix_mode(int32_t mode, int32_t amount) {
    ToolSettings& s = g_settings;
    s.mix_mode = mode;
    s.mix_amount = amount;
    // 64-bit arithmetic: any amount is accepted without overflow.
    s.mix_complement = static_cast<int32_t>(int64_t{256} - amount);
    s.posterize_shift = static_cast<int32_t>(16 * (int64_t{amount} - 127) / 127);
}

void dec_drawing_length() {
    if (g_settings.drawing_countdown > INT32_MIN) g_settings.drawing_countdown -= 1;
}

// The size is kept within the planes' side and the 1000-entry scale table: a larger
// brush would read and write past the brush-sized buffers.
void set_size(int32_t size) {
    int32_t s = std::min(size, kMaxBrushSide);
    if (page().brush_size > 0) s = std::min(s, page().brush_size);
    g_settings.size = s;
    g_settings.dab_count = s;
    for (int32_t i = 0; i < s && i < kScaleTableSize; ++i) g_settings.scale_table[i] = i;
}

void set_scale_size(int32_t count) {
    ToolSettings& s = g_settings;
    if (count < 1) count = 1;
    if (count > s.size) count = s.size;
    if (count > kMaxBrushSide) count = kMaxBrushSide;
    if (count < 1) {  // no brush yet: nothing to sample
        s.dab_count = 0;
        return;
    }
    const float step = static_cast<float>(s.size) / static_cast<float>(count);
    float c = step * 0.5f;
    for (int32_t i = 0; i < count; ++i) {
        s.scale_table[i] = static_cast<int32_t>(c);
        c += step;
    }
    s.dab_count = count;
}

void set_alpha_locked(int32_t flag) noexcept {
    g_settings.alpha_locked = flag;
}
void set_color_locked(int32_t flag) noexcept {
    g_settings.color_locked = flag;
}
void set_blob_locked(int32_t flag) noexcept {
    g_settings.blob_locked = flag;
}
void set_image_brush_mode(int32_t flag) noexcept {
    g_settings.image_brush_mode = flag;
}
void set_solid_mode(int32_t flag) noexcept {
    g_settings.solid_mode = flag;
}
void suppress_blend() noexcept {
    g_settings.blend_suppressed = 1;
}
void set_mask_maker_on() noexcept {
    g_settings.mask_maker = 1;
}
void set_erase_mode_on() noexcept {
    g_settings.erase_mode = 1;
}

bool set_pixel_color_vary(int32_t v) noexcept {
    g_settings.pixel_color_vary = v;
    if (v <= 0) return true;
    return make_random_array(random_state().pixel_color_vary, 1000, vary_array_length());
}

bool set_pixel_lum_vary(int32_t v) noexcept {
    g_settings.pixel_lum_vary = v;
    if (v <= 0) return true;
    return make_random_array(random_state().pixel_lum_vary, 256, vary_array_length());
}

void set_tool(const ToolArguments& a) {
    ToolSettings& s = g_settings;
    RandomState& r = random_state();
    r.generator.seed(r.seed);
    s.shape_strength = a.shape_strength;
    s.grit_size = a.grit_size;
    s.grit_cell_threshold = a.grit_cell_threshold;
    s.grit_pixel_threshold = a.grit_pixel_threshold;
    s.shape_softness = static_cast<uint8_t>(a.shape_softness);
    s.color_vary = a.color_vary;
    s.drawing_length = a.drawing_length;
    s.blend_strength = a.blend_strength;
    s.primary_strength = a.primary_strength;
    s.blend_remix = static_cast<uint8_t>(a.blend_remix);
    s.reserved_a = static_cast<uint8_t>(a.reserved_a);
    s.shape_invert = static_cast<uint8_t>(a.shape_invert);
    s.reserved_b = static_cast<uint8_t>(a.reserved_b);
    s.shape_rotation = a.shape_rotation;
    s.mix_mode = kMixNormal;
    if (s.grit_size != 0) build_procedural_grit();
    const char* grit_file = a.grit_file ? a.grit_file : "";
    if (grit_file[0] != '\0' && grit_file[1] != '\0') build_grit_from_file(grit_file);
    set_brush_shape(a.shape_file ? a.shape_file : "", a.shape_rotation, true);
    if (s.blend_strength > 0) s.blend_complement = 256 - s.blend_strength;
    if (s.primary_strength > 0) s.primary_complement = 256 - s.primary_strength;
    s.blend_suppressed = 0;
    s.mask_maker = 0;
    s.erase_mode = 0;
}

}  // namespace vel::brush
