// The batched (vectorised) merge against the scalar reference, bit for bit, for both
// kernel sets, every mode, each opacity class, transparent and opaque destinations.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "compose/blend_batch.h"
#include "compose/merge_kernel.h"
#include "compose/render.h"
#include "platform/cpu.h"

namespace {

// Channel values with the boundaries the stages test for mixed in.
uint16_t channel(std::mt19937& rng) {
    static constexpr uint16_t kSpecial[] = {0,      1,      0x1FFF, 0x23FF, 0x2FFF, 0x7F00,
                                            0x7FFF, 0x8FFE, 0xFF00, 65280,  65534,  65535};
    // A quarter of the values come from the boundary list, so every run reaches those edges; the
    // rest are uniform 16-bit draws.
    if (rng() % 4 == 0) return kSpecial[rng() % std::size(kSpecial)];
    return uint16_t(rng());
}

// Fills `width` RGBA pixels with channel values, then sets alpha to 0 for about
// `transparent_percent` of them and to 65535 or 65280 for `opaque_percent`; the rest keep their
// drawn alpha. `pick` lies in 0..99, so the two percentages together should not exceed 100.
std::vector<uint16_t> random_row(std::mt19937& rng, int width, int transparent_percent,
                                 int opaque_percent) {
    std::vector<uint16_t> row(size_t(width) * 4);
    for (int i = 0; i < width; ++i) {
        for (int c = 0; c < 4; ++c) row[size_t(i) * 4 + size_t(c)] = channel(rng);
        const int pick = int(rng() % 100);
        uint16_t& a = row[size_t(i) * 4 + 3];
        if (pick < transparent_percent)
            a = 0;
        else if (pick < transparent_percent + opaque_percent)
            a = (rng() & 1) ? 65535 : 65280;
    }
    return row;
}

class MergeExactness : public ::testing::TestWithParam<vel::platform::KernelLevel> {
protected:
    void SetUp() override {
        // `force_kernel_level` returns the level now in force; any other level means the request
        // could not be met, and the test is skipped.
        if (vel::platform::force_kernel_level(GetParam()) != GetParam())
            GTEST_SKIP() << "no " << vel::platform::kernel_level_name(GetParam())
                         << " kernels in this build or on this processor";
    }
    void TearDown() override {
        // Restores the best level so that later tests do not run on the forced one.
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    }
};

}  // namespace

TEST_P(MergeExactness, BatchedMergeEqualsTheReference) {
    // A fixed seed per level keeps failures reproducible.
    std::mt19937 rng(GetParam() == vel::platform::KernelLevel::Avx2 ? 1234 : 4321);
    constexpr int kWidth = 203;  // not a multiple of the batch or the lane count
    const uint32_t opacities[] = {0, 1, 77, 128, 255, 256};
    // Raw codes from -1 to 41 pass through `checked_mode`, so codes outside the mode range are
    // compared as well, and both merges receive the same mapped mode.
    for (int32_t mode = -1; mode <= 41; ++mode) {
        for (uint32_t opacity : opacities) {
            for (int variant = 0; variant < 4; ++variant) {
                // Bit 0 of `variant` adds the mask row, bit 1 the lock flag.
                const bool with_mask = variant & 1, lock = variant & 2;
                // Destinations: mostly opaque, mostly translucent, and mixed with empty.
                for (auto [dst_clear, dst_opaque] : {std::pair{0, 90}, {0, 0}, {40, 30}}) {
                    const auto src = random_row(rng, kWidth, 25, 25);
                    const auto mask = random_row(rng, kWidth, 30, 30);
                    const auto dst = random_row(rng, kWidth, dst_clear, dst_opaque);
                    // Both merges start from identical copies of the destination.
                    auto fast = dst, reference = dst;
                    const int32_t m = vel::compose::checked_mode(mode);
                    const uint16_t* k = with_mask ? mask.data() : nullptr;
                    vel::compose::merge_row(src.data(), k, fast.data(), kWidth, opacity, m, lock);
                    vel::compose::merge_row_reference(src.data(), k, reference.data(), kWidth,
                                                      opacity, m, lock);
                    // Whole-row vector equality: any single differing channel fails with the mode,
                    // opacity, mask and lock that caused it.
                    ASSERT_EQ(fast, reference) << "mode " << mode << " opacity " << opacity
                                               << " mask " << with_mask << " lock " << lock;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, MergeExactness,
                         ::testing::Values(vel::platform::KernelLevel::Baseline,
                                           vel::platform::KernelLevel::Avx2),
                         [](const auto& info) {
                             return vel::platform::kernel_level_name(info.param);
                         });

namespace {

class RenderExactness : public ::testing::TestWithParam<vel::platform::KernelLevel> {
protected:
    void SetUp() override {
        if (vel::platform::force_kernel_level(GetParam()) != GetParam())
            GTEST_SKIP() << "no " << vel::platform::kernel_level_name(GetParam())
                         << " kernels in this build or on this processor";
    }
    void TearDown() override {
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    }
};

}  // namespace

// Random display lists over one row: the span compositor against the per-pixel one.
TEST_P(RenderExactness, SpansEqualThePerPixelComposite) {
    using vel::compose::DisplayList;
    std::mt19937 rng(GetParam() == vel::platform::KernelLevel::Avx2 ? 99 : 98);
    constexpr int kWidth = 300;
    const uint32_t opacities[] = {0, 1, 77, 128, 255, 256};
    for (int trial = 0; trial < 400; ++trial) {
        // Each trial builds 1 to 8 planes, each with its own transparent and opaque shares.
        const int entries = 1 + int(rng() % 8);
        std::vector<std::vector<uint16_t>> planes;
        for (int i = 0; i < entries; ++i)
            planes.push_back(random_row(rng, kWidth, int(rng() % 60), int(rng() % 40)));
        DisplayList list;
        list.count = entries;
        list.background = rng() % 2;
        for (int i = 0; i < entries; ++i) {
            int32_t mode = int32_t(rng() % 41);
            // The later overrides raise the share of codes below 21, of 38 and of 0 above their
            // uniform chance.
            if (rng() % 3 == 0) mode = int32_t(rng() % 21);  // colour modes more often
            if (rng() % 6 == 0) mode = 38;
            if (rng() % 8 == 0) mode = 0;
            list.entries[i] = {planes[size_t(i)].data(), opacities[rng() % 6], mode, nullptr};
        }
        // An entry followed by a mode-38 entry takes that entry's pixels as its mask.
        for (int i = 0; i + 1 < entries; ++i)
            if (list.entries[i + 1].mode == 38) list.entries[i].mask = list.entries[i + 1].pixels;
        // Step 1 samples every pixel and step 3 every third; with step 3 the 100 sampled pixels
        // make spans of 64 and 36.
        for (int step : {1, 3}) {
            const int pixels = kWidth / step;
            for (int first = 0; first < pixels; first += 64) {
                const int n = std::min(64, pixels - first);
                uint32_t span[64][4];
                // The span starts at pixel first x step, and pixel k of the span is compared with
                // the per-pixel result at (first + k) x step.
                vel::compose::composite_display_span(list, size_t(first) * size_t(step), step, n,
                                                     span);
                for (int k = 0; k < n; ++k) {
                    uint32_t one[4];
                    vel::compose::composite_display_pixel(list, size_t(first + k) * size_t(step),
                                                          one);
                    ASSERT_EQ(std::vector<uint32_t>(span[k], span[k] + 4),
                              std::vector<uint32_t>(one, one + 4))
                        << "trial " << trial << " step " << step << " pixel " << first + k;
                }
            }
        }
    }
}

// The same two kernel levels as the merge test, named by `kernel_level_name`.
INSTANTIATE_TEST_SUITE_P(Kernels, RenderExactness,
                         ::testing::Values(vel::platform::KernelLevel::Baseline,
                                           vel::platform::KernelLevel::Avx2),
                         [](const auto& info) {
                             return vel::platform::kernel_level_name(info.param);
                         });
