/*
 * Builds the effects catalogue and runs one effect through it. A fixed table of 159 names sets the
 * comparison order. On first use each name is matched against the seven recipe groups, and the
 * resulting rows are kept in a function-local static. image_process checks the two RGBA32 buffers,
 * then sets up a guard that frees the RGB24 pair. It looks up the name, turns the host arguments
 * and the page size into an EffectCall, and runs the row's recipe.
 */
#include "effects/catalogue.h"

#include <array>
#include <cstring>

#include "effects/blocks.h"
#include "effects/recipe_groups.h"
#include "engine/page.h"

namespace vel::effects {
namespace {

// Every name, in the order the dispatch compares them.
constexpr std::array kNames = {
    "Charcoal", "Color Pencil", "Color Pencil 2", "Crayon", "Pointillism", "Oil Paint",
    "Stipple", "Watercolor and Ink", "Blur", "Blur More", "Gaussian Blur", "Motion Blur",
    "Radial Blur", "Zoom Blur", "Anti Alias", "Adaptive Blur", "Detail Blur", "Value Blur",
    "Brightness and Contrast", "Contrast Mask", "Hyper Contrast", "Photo Pop",
    "Photo Detailer", "Brightness Histogram Equalize", "Brightness Histogram Stretch",
    "Brightness Histogram Stretch HSL", "Gamma", "Histogram Equalize", "Histogram Stretch",
    "Colorize", "Adjust Color Balance", "Adjust HSL", "Adjust HSV", "Adjust Lab", "Duotone",
    "Grayscale", "Hyper Saturation", "Negative", "Posterize", "Solarize", "Basic Threshold",
    "Threshold", "Line Art Cleaner", "Tint", "Watercolor Tint", "Elliptical", "Lens",
    "Marble", "Offset", "Perspective", "Warp", "Stretch", "Vertical Pivot",
    "Horizontal Pivot", "Skew", "Pinch", "Ripple", "Spin", "Spin Wave", "Wave", "Wow",
    "Zig Zag", "Twirl", "Sine Distortion", "Kaleidoscope", "Patternizer", "Scratch", "Waves",
    "Divider", "Carpet", "Glass", "Voxel", "Zoom", "Rotate", "Horizontal Flip",
    "Vertical Flip", "Tilt", "Seamless", "Despeckle", "Dust and Scratches",
    "Add Gaussian Noise", "Add Negative Exponential Noise", "Add Rayleigh Noise",
    "Add Uniform Noise", "Halftone", "Mosaic", "Color Noise", "Hugo Noise", "Perlin Noise",
    "Sharpen", "Sharpen More", "Unsharp Mask", "Bevel", "Bas Relief", "Crackle",
    "Drop Shadow", "Emboss", "Fingerprint", "Frosted Glass", "Gausy", "Glow", "Radiant",
    "Scribble", "Vignette", "Edge2", "Edge3", "Arithmetic Mean", "Geometric Mean",
    "Harmonic Mean", "Maximum2", "Minimum2", "Midpoint", "Median", "Deinterlace", "Edge",
    "Bump", "Emboss2", "Emboss3", "Outliner 1", "Outliner 2", "Maximum", "Minimum", "Lines",
    "Points", "Circles", "Rectangles", "Splines", "Worms", "Fibers", "Trees",
    "Generate Noise", "Blobs", "Plasma", "Sine Plasma", "Fractal Plasma",
    "Generate Perlin Noise", "Pattern", "Pattern Explorer", "Backgrounds Material",
    "Backgrounds Nature", "Backgrounds Surface", "Backgrounds Other", "Backgrounds Utility",
    "Texturize Emboss Material", "Texturize Emboss Nature", "Texturize Emboss Surface",
    "Texturize Emboss Other", "Texturize Emboss Utility", "Texturize Bump Material",
    "Texturize Bump Nature", "Texturize Bump Surface", "Texturize Bump Other",
    "Texturize Bump Utility", "Displacement Bump Material", "Displacement Bump Nature",
    "Displacement Bump Surface", "Displacement Bump Other", "Displacement Bump Utility",
    "Lua Filter",
};
// The count is pinned, so adding or removing a name without updating it fails to compile.
static_assert(kNames.size() == 159);

using Group = std::span<const RecipeEntry> (*)() noexcept;
// Groups are searched in this order, so if two groups listed the same name, the earlier group's
// recipe would win.
constexpr Group kGroups[] = {builtin_recipes, adjust_recipes, colour24_recipes,
                             neighbour_recipes, composite_recipes, warp_recipes,
                             script_recipes};

// Linear strcmp search through every group entry; nullptr when no group lists the name, which
// leaves that catalogue row with no recipe.
Recipe recipe_for(const char* name) noexcept {
    for (Group group : kGroups)
        for (const RecipeEntry& entry : group())
            if (std::strcmp(entry.name, name) == 0) return entry.recipe;
    return nullptr;
}

std::array<CatalogueRow, kNames.size()> build_rows() noexcept {
    std::array<CatalogueRow, kNames.size()> rows{};
    // Each row keeps the kNames pointer itself, so row names are string literals with static
    // lifetime, and rows stay in kNames order.
    for (size_t i = 0; i < kNames.size(); ++i) rows[i] = {kNames[i], recipe_for(kNames[i])};
    return rows;
}

// Frees the RGB24 pair however the call ends.
struct PairRelease {
    // The destructor also runs during unwinding, so an exception thrown by a recipe still frees
    // the pair.
    ~PairRelease() { free_pair24(); }
};

}  // namespace

std::span<const CatalogueRow> catalogue() noexcept {
    // Built once, on the first call; later calls return the same rows.
    static const std::array<CatalogueRow, kNames.size()> rows = build_rows();
    return rows;
}

const CatalogueRow* find_effect(const char* name) noexcept {
    // A null name finds nothing; otherwise the first row whose name matches byte for byte is
    // returned.
    if (!name) return nullptr;
    for (const CatalogueRow& row : catalogue())
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

EffectCall make_call(const char* name, int32_t seed, const int32_t sliders[6],
                     const int32_t options[8], int32_t red, int32_t green, int32_t blue,
                     const char* path, int32_t width, int32_t height) noexcept {
    EffectCall c;
    // A null name becomes an empty string, so recipes may read c.name without a check.
    c.name = name ? name : "";
    c.seed = seed;
    for (int i = 0; i < 6; ++i) {
        c.s[i] = sliders[i];
        // f is s times 0.1 in single precision: slider 500 gives 50.0f, slider 1234 gives about
        // 123.4f.
        c.f[i] = static_cast<float>(sliders[i]) * 0.1f;
    }
    for (int i = 0; i < 8; ++i) c.o[i] = options[i];
    c.red = red;
    c.green = green;
    c.blue = blue;
    // Only the low byte of each component is kept: red 0x12, green 0x34, blue 0x56 give 0x563412;
    // red 300 contributes 300 & 0xFF = 44.
    c.col = static_cast<int32_t>((static_cast<uint32_t>(red) & 0xFF) |
                                 (static_cast<uint32_t>(green) & 0xFF) << 8 |
                                 (static_cast<uint32_t>(blue) & 0xFF) << 16);
    c.path = path;
    c.w = width;
    c.h = height;
    c.stride = width * 4;
    c.R = width > height ? width : height;
    // The area is taken in 64 bits so w x h cannot overflow. For 800 x 600 = 480000, nA is 480 and
    // nB is 48; for 20 x 20 = 400, both are clamped to 1.
    const int64_t area = static_cast<int64_t>(width) * height;
    c.nA = static_cast<int32_t>(area / 1000 > 1 ? area / 1000 : 1);
    c.nB = static_cast<int32_t>(area / 10000 > 1 ? area / 10000 : 1);
    const int32_t o2 = options[1];
    // o2 = 0 maps to 12, 1..12 map to 0..11, and anything else passes through unchanged (13 stays
    // 13, -1 stays -1).
    c.gen_mode = o2 == 0 ? 12 : (o2 >= 1 && o2 <= 12 ? o2 - 1 : o2);
    // gen_rgb keeps its white default unless option 1 is non-zero; it then takes the low bytes of
    // red, green and blue.
    if (options[0] != 0) {
        c.gen_rgb[0] = static_cast<uint8_t>(red);
        c.gen_rgb[1] = static_cast<uint8_t>(green);
        c.gen_rgb[2] = static_cast<uint8_t>(blue);
    }
    return c;
}

int32_t image_process(const char* name, int32_t seed, const int32_t sliders[6],
                      const int32_t options[8], int32_t red, int32_t green, int32_t blue,
                      const char* path) {
    // Returns 0 before the guard is built, so the pair is not freed on this path.
    if (!S() || !D()) return 0;
    const PairRelease release;
    const CatalogueRow* row = find_effect(name);
    // An unknown name, or a known one without a recipe, still returns 1 with the layer unchanged.
    if (!row || !row->recipe) return 1;
    const Page& pg = page();
    const EffectCall call = make_call(name, seed, sliders, options, red, green, blue, path,
                                      pg.width, pg.height);
    row->recipe(call);
    return 1;
}

}  // namespace vel::effects
