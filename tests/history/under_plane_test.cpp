// The under layer and under mask are made only when they must hold something other than
// one uniform value; until then they read as that value. A history whose under planes are
// made late behaves exactly like one whose planes were resident from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "history_fixture.h"

using vel::history::state;

TEST_F(HistoryTest, UntouchedLayersAndMaskKeepTheUnderPlanesUnmade) {
    // Two fresh layers (white background, transparent layer 2) and an untouched mask.
    EXPECT_FALSE(state().under_layer.made());
    EXPECT_FALSE(state().under_mask.made());
    EXPECT_EQ(under_layer(), layer_pixels(1));
    EXPECT_EQ(under_mask(), mask_values());
    EXPECT_EQ(VEL_GetColorAtUnderLayer(3, 4), 0xFFFFFF);
    VEL_SetLayer(2);
    EXPECT_FALSE(state().under_layer.made());
    EXPECT_EQ(VEL_GetColorAtUnderLayer(3, 4), -1);  // transparent
    // A whole-page save of unchanged pixels and mask keeps them unmade.
    VEL_SetUndoLevels(5);
    VEL_SaveUndoBuffer(1, 1);
    EXPECT_FALSE(state().under_layer.made());
    EXPECT_FALSE(state().under_mask.made());
    // Painting and saving a rectangle makes the under layer, not the under mask.
    paint(2, 2, 2, 5, 5, 0x4321);
    VEL_SaveUndoBuffer(1, 1);
    EXPECT_TRUE(state().under_layer.made());
    EXPECT_FALSE(state().under_mask.made());
    EXPECT_EQ(under_layer(), layer_pixels(2));
    paint_mask(0, 0, 3, 3, 0x1000);
    VEL_SaveUndoBuffer(0, 1);
    EXPECT_TRUE(state().under_mask.made());
    EXPECT_EQ(under_mask(), mask_values());
}

TEST(UnderPlaneUniform, FindsTheFirstDifferenceAnywhere) {
    // Long enough for several chunks of the comparison; a difference in any one channel
    // at the first, a middle or the last pixel is found.
    const size_t pixels = 5000;
    for (int channels : {1, 4}) {
        std::vector<uint16_t> v(pixels * size_t(channels), 0x5A5A);
        EXPECT_TRUE(vel::history::uniform_values(v.data(), pixels, channels));
        for (size_t at : {size_t{1}, size_t{2047}, size_t{2048}, pixels - 1}) {
            for (int c = 0; c < channels; ++c) {
                v[at * size_t(channels) + size_t(c)] ^= 1;
                EXPECT_FALSE(vel::history::uniform_values(v.data(), pixels, channels))
                    << channels << " " << at << " " << c;
                v[at * size_t(channels) + size_t(c)] ^= 1;
            }
        }
    }
}

namespace {

struct LazyCase {
    const char* name;
    uint32_t seed;
    int steps;
};

void PrintTo(const LazyCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

class LazyUnderPlanes : public HistoryTest, public ::testing::WithParamInterface<LazyCase> {
protected:
    // Runs a seeded sequence of paints, saves, undos, redos, layer switches and colour
    // queries; returns everything observable after every step: the queries' results, both
    // layers, the mask and the under planes' values.
    std::vector<int64_t> run(bool resident_from_start) {
        TearDown();
        SetUp();
        if (resident_from_start) {
            EXPECT_TRUE(state().under_layer.make(true));
            EXPECT_TRUE(state().under_mask.make(true));
        }
        VEL_SetUndoLevels(4);
        std::mt19937 rng(GetParam().seed);
        std::vector<int64_t> seen;
        auto record = [&] {
            for (int n : {1, 2})
                for (uint16_t v : layer_pixels(n)) seen.push_back(v);
            for (uint16_t v : mask_values()) seen.push_back(v);
            for (uint16_t v : under_layer()) seen.push_back(v);
            for (uint16_t v : under_mask()) seen.push_back(v);
            seen.push_back(VEL_GetUndoCount());
            seen.push_back(VEL_GetRedoCount());
            seen.push_back(VEL_GetLayerNum());
        };
        // First a painted rectangle and a masked one saved on their own while the under
        // planes still hold one value, then the seeded sequence.
        paint(1, 2, 3, 6, 5, static_cast<uint16_t>(rng()));
        VEL_SaveUndoBuffer(1, 0);
        record();
        paint_mask(4, 1, 9, 2, static_cast<uint16_t>(rng()));
        VEL_SaveUndoBuffer(0, 1);
        record();
        for (int step = 0; step < GetParam().steps; ++step) {
            const int x0 = int(rng() % kW), y0 = int(rng() % kH);
            const int x1 = std::min(kW - 1, x0 + int(rng() % 6)), y1 = std::min(kH - 1, y0 + int(rng() % 6));
            const uint16_t value = static_cast<uint16_t>(rng());
            switch (rng() % 9) {
                case 0: paint(VEL_GetLayerNum(), x0, y0, x1, y1, value); break;
                case 1: paint_mask(x0, y0, x1, y1, value); break;
                case 2: VEL_SaveUndoBuffer(int(rng() % 2), int(rng() % 2)); break;
                case 3: VEL_SaveUndoBuffer(1, 1); break;
                case 4: VEL_Undo(); break;
                case 5: VEL_Redo(); break;
                case 6: VEL_SetLayer(1 + int(rng() % 2)); break;
                case 7: VEL_SaveUndoBackBuffer(1 + int(rng() % 2)); break;
                default:
                    // A save with no dirty rectangle: the whole page.
                    vel::reset_dirty_rect();
                    VEL_SaveUndoBuffer(1, int(rng() % 2));
                    break;
            }
            seen.push_back(VEL_GetColorAtHistory(x0, y0));
            seen.push_back(VEL_GetColorAtUnderLayer(x1, y1));
            record();
        }
        return seen;
    }
};

TEST_P(LazyUnderPlanes, BehaveAsResidentOnes) {
    const std::vector<int64_t> resident = run(true);
    EXPECT_TRUE(state().under_layer.made());
    const std::vector<int64_t> lazy = run(false);
    ASSERT_EQ(lazy.size(), resident.size());
    for (size_t i = 0; i < lazy.size(); ++i) ASSERT_EQ(lazy[i], resident[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LazyUnderPlanes,
    ::testing::Values(LazyCase{"ShortSequence", 1, 12}, LazyCase{"LongSequence", 2, 120},
                      LazyCase{"OtherSeed", 3, 80}, LazyCase{"ManyUndos", 17, 150},
                      LazyCase{"Seed4", 4, 60}, LazyCase{"Seed5", 5, 60}),
    [](const ::testing::TestParamInfo<LazyCase>& info) { return std::string(info.param.name); });

// Whole-page entries exchange their block with the under plane instead of copying it; the
// layer, the mask and the under planes must still come out as the snapshots taken by hand.
TEST_F(HistoryTest, WholePageEntriesUndoAndRedoExactly) {
    VEL_SetUndoLevels(3);
    paint(1, 0, 0, kW - 1, kH - 1, 0x1234);  // every pixel: the under layer must be made
    paint_mask(0, 0, kW - 1, kH - 1, 0x2000);
    vel::reset_dirty_rect();
    VEL_SaveUndoBuffer(1, 1);
    const Pixels layer_a = layer_pixels(1), mask_a = mask_values();
    paint(1, 3, 2, 9, 8, 0x5555);
    paint_mask(1, 1, 4, 4, 0x0101);
    vel::reset_dirty_rect();
    VEL_SaveUndoBuffer(1, 1);
    const Pixels layer_b = layer_pixels(1), mask_b = mask_values();
    ASSERT_NE(layer_a, layer_b);
    ASSERT_NE(mask_a, mask_b);
    EXPECT_EQ(under_layer(), layer_b);
    EXPECT_EQ(under_mask(), mask_b);
    for (int round = 0; round < 2; ++round) {
        VEL_Undo();
        EXPECT_EQ(layer_pixels(1), layer_a);
        EXPECT_EQ(mask_values(), mask_a);
        EXPECT_EQ(under_layer(), layer_a);
        EXPECT_EQ(under_mask(), mask_a);
        VEL_Redo();
        EXPECT_EQ(layer_pixels(1), layer_b);
        EXPECT_EQ(mask_values(), mask_b);
        EXPECT_EQ(under_layer(), layer_b);
        EXPECT_EQ(under_mask(), mask_b);
    }
    // A third whole-page save after an undo reuses the released blocks.
    VEL_Undo();
    paint(1, 0, 0, 1, 1, 0x7777);
    vel::reset_dirty_rect();
    VEL_SaveUndoBuffer(1, 1);
    EXPECT_EQ(VEL_CanRedo(), 0);
    VEL_Undo();
    EXPECT_EQ(layer_pixels(1), layer_a);
    EXPECT_EQ(mask_values(), mask_a);
}

// Before any layer is selected the under layer reads as transparent black everywhere (it
// used to be uninitialised memory until the first layer switch).
TEST_F(PageTest, UnderLayerOfANewPageIsTransparent) {
    EXPECT_EQ(VEL_GetColorAtUnderLayer(0, 0), -1);
    EXPECT_EQ(VEL_GetColorAtUnderLayer(kW - 1, kH - 1), -1);
    EXPECT_FALSE(state().under_layer.made());
    EXPECT_EQ(state().under_layer.value(3), 0);
    EXPECT_EQ(state().under_mask.value(0), 65535);
}
