/*
 * Runs one named filter over the RGBA32 processing buffers by comparing the name exactly against a
 * fixed table. Before the lookup, the run's values and options are copied into one process-wide
 * parameter block. The filters read that block and may change it; "Value Blur" and "Anti Alias"
 * set chain to 1. Each filter gets an Access that reads either the source or the destination and
 * writes the destination.
 */
#include "process/filter_runner.h"

#include <cstring>

#include "engine/page.h"
#include "process/filter_access.h"
#include "process/ipl_buffers.h"

namespace vel::process {
namespace {

constinit FilterParams g_params;

using filters::Access;

struct Entry {
    const char* name;
    bool (*run)(const Access&, FilterParams&);
};

// Adapts the filters that return nothing to the table's bool signature by reporting success every
// time; "Vignette" is the one entry that returns its own result.
template <void (*F)(const Access&, FilterParams&)>
bool always(const Access& a, FilterParams& p) {
    F(a, p);
    return true;
}

constexpr Entry kFilters[] = {
    {"Anti Alias", always<filters::anti_alias>},
    {"Adaptive Blur", always<filters::adaptive_blur>},
    {"Line Art Cleaner", always<filters::line_art_cleaner>},
    {"Basic Threshold", always<filters::basic_threshold>},
    {"Adjust Lab", always<filters::adjust_lab>},
    {"Detail Blur", always<filters::detail_blur>},
    {"Value Blur", always<filters::value_blur>},
    {"Hyper Contrast", always<filters::hyper_contrast>},
    {"Bas Relief", always<filters::bas_relief>},
    {"Grayscale", always<filters::grayscale>},
    {"Invert", always<filters::invert>},
    {"Vignette", filters::vignette},
};

// A plain array so builtin_filter_names can return a span of pointers; the static_assert checks
// only the count, so the spellings must match kFilters by hand.
constexpr const char* kNames[] = {
    "Anti Alias",  "Adaptive Blur",  "Line Art Cleaner", "Basic Threshold",
    "Adjust Lab",  "Detail Blur",    "Value Blur",       "Hyper Contrast",
    "Bas Relief",  "Grayscale",      "Invert",           "Vignette",
};
static_assert(std::size(kNames) == std::size(kFilters));

}  // namespace

FilterParams& filter_params() noexcept {
    return g_params;
}

std::span<const char* const> builtin_filter_names() noexcept {
    return kNames;
}

bool run_filter(const char* name, int32_t chain, const int32_t values[6],
                const int32_t options[8]) noexcept {
    uint8_t* src = src32();
    uint8_t* dst = dst32();
    if (!src || !dst || !values || !options) return false;
    const Page& pg = page();
    FilterParams& p = g_params;
    // For example, a value of 750 gives P = 0.75.
    for (int i = 0; i < 6; ++i) p.p[i] = values[i] * 0.001;
    p.q1 = options[0];
    p.q2 = options[1];
    // The cast keeps the low byte, so an option of 257 becomes 1.
    for (int i = 0; i < 6; ++i) p.q[i] = static_cast<uint8_t>(options[i + 2]);
    p.chain = static_cast<uint8_t>(chain);
    p.left = 0;
    p.top = 0;
    p.right = pg.width - 1;
    p.bottom = pg.height - 1;
    // The copy runs before the name is checked, so a null or unknown name still leaves the source
    // copy in the destination.
    if (p.chain == 0) std::memcpy(dst, src, pg.pixel_count() * 4);
    if (!name) return false;
    for (const Entry& e : kFilters) {
        if (std::strcmp(name, e.name) != 0) continue;
        // With chain set, the filter reads the destination it writes, so it builds on the previous
        // run's result.
        const Access access{p.chain ? dst : src, dst, pg.width, pg.height};
        return e.run(access, p);
    }
    return false;
}

void reset_filters() noexcept {
    // Every field goes back to zero, including chain, so the next run reads the source unless it
    // asks otherwise.
    g_params = FilterParams{};
}

}  // namespace vel::process
