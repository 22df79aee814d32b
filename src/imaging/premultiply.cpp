#include "imaging/premultiply.h"

#include <algorithm>
#include <array>

#include "imaging/premultiply_internal.h"
#include "platform/cpu.h"

namespace vel::imaging {
namespace {

// The 8-bit results depend only on (alpha, channel): two 64 KiB tables, computed at
// compile time with the same double-precision formula as the reference, make every pixel
// three loads. Row a of a table serves alpha a.
using Table = std::array<uint8_t, 256 * 256>;

constexpr uint8_t premultiplied(int a, int c) {
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(a) / 255.0 * (c + 1)));
}

constexpr uint8_t unpremultiplied(int a, int c) {
    if (a == 0) return static_cast<uint8_t>(c);
    const int v = static_cast<int>(static_cast<double>(c) * 255.0 / a);
    return static_cast<uint8_t>(v < 255 ? v : 255);
}

constexpr Table make_table(bool pre) {
    Table t{};
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            t[static_cast<size_t>(a) * 256 + c] = pre ? premultiplied(a, c) : unpremultiplied(a, c);
    return t;
}

constinit const Table kPremultiply = make_table(true);
constinit const Table kUnpremultiply = make_table(false);

// Applies `table` to every pixel whose alpha is neither 0 nor 255. Pixels go in groups of
// four: a group of opaque or clear pixels (most of a typical layer) costs one test.
void apply(const Table& table, uint8_t* px, size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4, px += 16) {
        bool all_skip = true;
        for (int k = 0; k < 4; ++k) {
            const uint32_t a = px[4 * k + 3];
            all_skip = all_skip && (a == 0 || a == 255);
        }
        if (all_skip) continue;
        for (int k = 0; k < 4; ++k) {
            uint8_t* p = px + 4 * k;
            const uint32_t a = p[3];
            if (a == 0 || a == 255) continue;
            const uint8_t* row = table.data() + a * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    }
    for (; i < count; ++i, px += 4) {
        const uint32_t a = px[3];
        if (a == 0 || a == 255) continue;
        const uint8_t* row = table.data() + a * 256;
        px[0] = row[px[0]];
        px[1] = row[px[1]];
        px[2] = row[px[2]];
    }
}

}  // namespace

namespace premultiply_detail {
const uint8_t* premultiply_table() noexcept { return kPremultiply.data(); }
const uint8_t* unpremultiply_table() noexcept { return kUnpremultiply.data(); }
}  // namespace premultiply_detail

// The kernel level picks the loop: the per-pixel formula, the tables, or AVX2.
void premultiply_rgba32(uint8_t* pixels, size_t count) noexcept {
    if (!pixels) return;
    switch (platform::kernel_level()) {
        case platform::KernelLevel::Reference: premultiply_rgba32_reference(pixels, count); return;
#if VEL_X86_KERNELS
        case platform::KernelLevel::Avx2: premultiply_detail::premultiply_avx2(pixels, count); return;
#endif
        default: apply(kPremultiply, pixels, count); return;
    }
}

void unpremultiply_rgba32(uint8_t* pixels, size_t count) noexcept {
    if (!pixels) return;
    switch (platform::kernel_level()) {
        case platform::KernelLevel::Reference: unpremultiply_rgba32_reference(pixels, count); return;
#if VEL_X86_KERNELS
        case platform::KernelLevel::Avx2: premultiply_detail::unpremultiply_avx2(pixels, count); return;
#endif
        default: apply(kUnpremultiply, pixels, count); return;
    }
}

void premultiply_rgba32_reference(uint8_t* px, size_t count) noexcept {
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        const int a = px[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<uint8_t>(static_cast<int>(a / 255.0 * (px[c] + 1)));
    }
}

void unpremultiply_rgba32_reference(uint8_t* px, size_t count) noexcept {
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        const int a = px[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            px[c] = static_cast<uint8_t>(std::min(255, static_cast<int>(px[c] * 255.0 / a)));
    }
}

void premultiply_rgba64(uint16_t* px, size_t count) noexcept {
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        const uint32_t a = px[3];
        if (a == 0) continue;
        const double k = a / 65535.0;
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint16_t>(k * px[c]);
    }
}

void unpremultiply_rgba64(uint16_t* px, size_t count) noexcept {
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        const uint32_t a = px[3];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            const double v = px[c] * 65535.0 / a;
            px[c] = static_cast<uint16_t>(v < 65535.0 ? v : 65535.0);
        }
    }
}

}  // namespace vel::imaging
