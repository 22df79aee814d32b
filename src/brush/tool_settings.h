// The process-wide tool settings: paint and bank colours, brush size and dab sampling
// table, grit, opacity, jitter, blend-buffer behaviour, mix mode, locks and the one-shot
// flags. The setters here are what the exports forward to; the dab renderer reads the
// record for every dab.
#pragma once

#include <array>
#include <cstdint>

#include "brush/dab_mix_modes.h"

namespace vel::brush {

constexpr int kScaleTableSize = 1000;
constexpr int kMaxBrushSide = 999;

struct ToolSettings {
    // Paint colour (RGBA64) and the four bank colours, stored channel by channel.
    uint16_t color[4] = {};
    uint16_t bank_r[4] = {}, bank_g[4] = {}, bank_b[4] = {}, bank_a[4] = {};

    // Shape and sampling.
    int32_t size = 0;       // S: side of the brush shape
    int32_t dab_count = 0;  // N: pixels across one drawn dab
    std::array<int32_t, kScaleTableSize> scale_table{};
    float shape_strength = 0.0f;
    uint8_t shape_softness = 0;
    uint8_t shape_invert = 0;
    int32_t shape_rotation = 0;

    // Grit.
    int32_t grit_size = 0;
    int32_t grit_cell_threshold = 0;
    int32_t grit_pixel_threshold = 0;
    int32_t drawing_length = 0;
    int32_t drawing_countdown = 0;
    int32_t density = 0;  // VEL_SetDensity argument minus one

    // Opacity and variation.
    int32_t alpha = 0;
    int32_t alpha_factor = 0;
    int32_t color_vary = 0;
    int32_t pixel_color_vary = 0;
    int32_t pixel_lum_vary = 0;

    // Blend buffer and mix.
    int32_t blend_strength = 0;
    int32_t blend_complement = 0;
    int32_t primary_strength = 0;
    int32_t primary_complement = 0;
    uint8_t blend_remix = 0;
    int32_t mix_mode = 0;
    int32_t mix_amount = 0;
    int32_t mix_complement = 0;
    int32_t posterize_shift = 0;

    // Modes and locks.
    int32_t rotate_mode = 0;
    int32_t rotate_degrees = 0;
    float rotate_radians = 0.0f, rotate_sin = 0.0f, rotate_cos = 0.0f;
    int32_t solid_mode = 0;
    int32_t image_brush_mode = 0;
    int32_t alpha_level = 0;
    int32_t alpha_locked = 0;
    int32_t color_locked = 0;
    int32_t blob_locked = 0;

    // One-shot flags.
    uint8_t blend_suppressed = 0;
    uint8_t mask_maker = 0;
    uint8_t erase_mode = 0;

    // Two tool arguments kept for the host and read by nothing.
    uint8_t reserved_a = 0, reserved_b = 0;
};

ToolSettings& settings();

// The mode flags the host sets one by one.
void set_alpha_locked(int32_t flag) noexcept;
void set_color_locked(int32_t flag) noexcept;
void set_blob_locked(int32_t flag) noexcept;
void set_image_brush_mode(int32_t flag) noexcept;
void set_solid_mode(int32_t flag) noexcept;
// One-shot switches for the next stroke.
void suppress_blend() noexcept;
void set_mask_maker_on() noexcept;
void set_erase_mode_on() noexcept;

// The brush subsystem back at its load-time values: tool settings, random generator and
// arrays, brush planes, image brush, spline and dab kernel. (The tablet is closed and
// forgotten through its own calls.)
void reset() noexcept;

// The brush side the planes can serve: S bounded by the page's maximum brush size (the
// planes' side) and by 999 (the scale table). A size stored before a smaller page was
// made is served at the smaller side instead of reading past the planes.
int32_t usable_size();
// N bounded by usable_size(); 0 when the scale table samples outside it.
int32_t usable_dab_count();

void set_random_seed(uint32_t seed);
void set_color(int32_t r, int32_t g, int32_t b);
void set_color16(int32_t r, int32_t g, int32_t b);
void set_color_banks(const int32_t rgb[12]);
void set_blend_strength(int32_t s);
void set_primary_strength(int32_t s);
void set_blend_remix(int32_t flag);
void set_density(int32_t d);
void set_alpha(int32_t percent);
void set_color_vary(int32_t v);
void set_alpha_level(int32_t level);
void set_rotate_mode(int32_t mode, int32_t degrees);
void set_mix_mode(int32_t mode, int32_t amount);
void dec_drawing_length();
void set_size(int32_t size);
void set_scale_size(int32_t count);
// Both make their random array when v > 0; false when it could not be made.
bool set_pixel_color_vary(int32_t v) noexcept;
bool set_pixel_lum_vary(int32_t v) noexcept;

struct ToolArguments {
    float shape_strength = 1.0f;
    int32_t grit_size = 0;
    int32_t grit_cell_threshold = 0;
    int32_t grit_pixel_threshold = 0;
    int32_t shape_softness = 0;
    int32_t color_vary = 0;
    int32_t drawing_length = 0;
    int32_t blend_strength = 0;
    int32_t primary_strength = 0;
    int32_t blend_remix = 0;
    int32_t reserved_a = 0;
    int32_t shape_invert = 0;
    int32_t reserved_b = 0;
    const char* grit_file = nullptr;
    const char* shape_file = nullptr;
    int32_t shape_rotation = 0;
};

// Stores the tool, rebuilds grit and brush shape, clears the one-shot flags.
void set_tool(const ToolArguments& args);

}  // namespace vel::brush
