/*
 * Tests the undo history on the fixture's 16 x 12 page, with a white layer 1 and a second layer.
 * Each test calls VEL_SetUndoLevels, paints (which widens the dirty rectangle) and then calls
 * VEL_SaveUndoBuffer. The save stores the block as it was before the paint, taken from the under
 * planes, and makes those planes follow the layer and mask. Undo and redo exchange stored blocks
 * with the layer, mask and under planes, and move the redo position. state() exposes the entries,
 * with the newest at index 0, together with the level count and the usage in KiB.
 */
#include <gtest/gtest.h>

#include "history_fixture.h"

using vel::history::state;

// Four saves at three levels drop the first entry, which held the all-white block. Three undos
// therefore stop at the state after the first paint.
TEST_F(HistoryTest, ThreeLevelsKeepTheLastThreeChanges) {
    VEL_SetUndoLevels(3);
    paint(1, 1, 1, 4, 4, 0x1111);
    VEL_SaveUndoBuffer(1, 0);
    const Pixels after_first = layer_pixels(1);
    paint(1, 3, 3, 8, 6, 0x2222);
    VEL_SaveUndoBuffer(1, 0);
    paint(1, 0, 5, 15, 9, 0x3333);
    VEL_SaveUndoBuffer(1, 0);
    paint(1, 10, 0, 12, 11, 0x4444);
    VEL_SaveUndoBuffer(1, 0);
    EXPECT_EQ(VEL_GetUndoCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VEL_CanUndo(), 1);
        VEL_Undo();
    }
    EXPECT_EQ(layer_pixels(1), after_first);
    EXPECT_EQ(VEL_CanUndo(), 0);
    // The undone entries stay stored for redo, so the undo count still reports all three.
    EXPECT_EQ(VEL_GetRedoCount(), 3);
    EXPECT_EQ(VEL_GetUndoCount(), 3);
}

// The under planes must match the layer and mask after the save, after the undo and after the redo
// alike, or the next save would store the wrong "before" block.
TEST_F(HistoryTest, UndoThenRedoRestoresLayerMaskAndUnderPlanesExactly) {
    VEL_SetUndoLevels(10);
    const Pixels layer_before = layer_pixels(1);
    const Pixels mask_before = mask_values();
    // Low bytes differ from zero so that any 8-bit shortcut would show.
    paint(1, 2, 3, 9, 7, 0x12F7);
    paint_mask(4, 2, 11, 8, 0x0A5B);
    VEL_SaveUndoBuffer(1, 1);
    const Pixels layer_after = layer_pixels(1), mask_after = mask_values();
    const Pixels under_after = under_layer(), under_mask_after = under_mask();
    EXPECT_EQ(under_after, layer_after);
    EXPECT_EQ(under_mask_after, mask_after);

    VEL_Undo();
    EXPECT_EQ(layer_pixels(1), layer_before);
    EXPECT_EQ(mask_values(), mask_before);
    EXPECT_EQ(under_layer(), layer_before);
    EXPECT_EQ(under_mask(), mask_before);
    EXPECT_EQ(VEL_CanRedo(), 1);

    VEL_Redo();
    EXPECT_EQ(layer_pixels(1), layer_after);
    EXPECT_EQ(mask_values(), mask_after);
    EXPECT_EQ(under_layer(), under_after);
    EXPECT_EQ(under_mask(), under_mask_after);
    EXPECT_EQ(VEL_CanRedo(), 0);
    EXPECT_EQ(VEL_CanUndo(), 1);
}

// Two undos leave two entries at the redo position. Saving a new change discards both of them, so
// the usage can only stay the same or fall.
TEST_F(HistoryTest, SaveAfterUndoDropsTheRedoStates) {
    VEL_SetUndoLevels(10);
    for (uint16_t v : {0x1000, 0x2000, 0x3000}) {
        paint(1, 0, 0, 5, 5, v);
        VEL_SaveUndoBuffer(1, 0);
    }
    VEL_Undo();
    VEL_Undo();
    EXPECT_EQ(VEL_GetRedoCount(), 2);
    const int32_t usage_with_redo = state().usage_kb;
    paint(1, 8, 8, 12, 10, 0x5000);
    VEL_SaveUndoBuffer(1, 0);
    EXPECT_EQ(VEL_CanRedo(), 0);
    EXPECT_EQ(VEL_GetRedoCount(), 0);
    // The first change and the new one remain.
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    EXPECT_LE(state().usage_kb, usage_with_redo);
    VEL_Undo();
    VEL_Undo();
    // Undoing the remaining two entries reaches the page as created: four 16-bit channels per
    // pixel, all 0xFFFF.
    EXPECT_EQ(layer_pixels(1), Pixels(static_cast<size_t>(kW) * kH * 4, 0xFFFF));
}

// Levels above 500 are clamped to 500. Zero or a negative count stores nothing, so the painted
// pixel (1,1) at index (kW + 1) x 4 survives the undo.
TEST_F(HistoryTest, LevelsAreKeptWithin0To500) {
    VEL_SetUndoLevels(600);
    EXPECT_EQ(state().levels, 500);
    for (int levels : {0, -3}) {
        VEL_SetUndoLevels(levels);
        paint(1, 1, 1, 3, 3, 0x7777);
        VEL_SaveUndoBuffer(1, 1);
        EXPECT_EQ(VEL_CanUndo(), 0) << levels;
        EXPECT_EQ(VEL_GetUndoCount(), 0) << levels;
        VEL_Undo();
        EXPECT_EQ(layer_pixels(1)[(kW + 1) * 4], 0x7777) << levels;
    }
}

// Each case adds a new entry at index 0. A degenerate rectangle with zero width or height, or no
// rectangle at all, is saved as the full kW x kH page.
TEST_F(HistoryTest, RectanglesWithoutAreaSaveTheWholePage) {
    VEL_SetUndoLevels(5);
    struct Case {
        const char* name;
        bool widen;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"no dab since the last save", false, 0, 0, 0, 0},
        {"one pixel wide", true, 4, 2, 4, 9},
        {"one pixel high", true, 2, 5, 9, 5},
    };
    for (const Case& c : cases) {
        if (c.widen) vel::widen_dirty(c.x0, c.y0, c.x1, c.y1);
        VEL_SaveUndoBuffer(1, 0);
        const vel::history::Entry& e = state().entries[0];
        EXPECT_EQ(e.x0, 0) << c.name;
        EXPECT_EQ(e.y0, 0) << c.name;
        EXPECT_EQ(e.x1, kW - 1) << c.name;
        EXPECT_EQ(e.y1, kH - 1) << c.name;
        EXPECT_EQ(e.pixels.size(), static_cast<size_t>(kW) * kH * 4) << c.name;
    }
}

// A dirty rectangle that reaches outside the page is cut to the page bounds before the block is
// copied.
TEST_F(HistoryTest, DirtyRectangleIsClampedToThePage) {
    VEL_SetUndoLevels(5);
    paint(1, 10, 8, 15, 11, 0x4242);
    vel::widen_dirty(-5, -7, 40, 30);
    VEL_SaveUndoBuffer(1, 0);
    const vel::history::Entry& e = state().entries[0];
    EXPECT_EQ((std::array{e.x0, e.y0, e.x1, e.y1}), (std::array{0, 0, kW - 1, kH - 1}));
    // The dirty rectangle is empty again after the save.
    EXPECT_EQ(vel::dirty_rect().x0, kW - 1);
    EXPECT_EQ(vel::dirty_rect().y1, 0);
}

// The paint covers x 3..7 and y 2..5, which is 5 x 4 pixels. That gives 80 16-bit layer values and
// 20 mask values.
TEST_F(HistoryTest, SavesOnlyTheDirtyRectangle) {
    VEL_SetUndoLevels(5);
    paint(1, 3, 2, 7, 5, 0x2468);
    VEL_SaveUndoBuffer(1, 1);
    const vel::history::Entry& e = state().entries[0];
    EXPECT_EQ(e.pixels.size(), 5u * 4u * 4u);
    EXPECT_EQ(e.mask.size(), 5u * 4u);
    EXPECT_EQ(e.layer, 1);
    // The stored block holds the layer as it was: opaque white.
    for (size_t i = 0; i < e.pixels.size(); ++i) ASSERT_EQ(e.pixels.data()[i], 0xFFFF) << i;
}

// Undoing an entry made on layer 1 while layer 2 is current switches back to layer 1. The under
// layer then reloads from layer 1.
TEST_F(HistoryTest, UndoOfAnotherLayersEntrySwitchesToThatLayer) {
    VEL_SetUndoLevels(5);
    paint(1, 0, 0, 3, 3, 0x1357);
    VEL_SaveUndoBuffer(1, 0);
    VEL_SetLayer(2);
    const Pixels layer2 = layer_pixels(2);
    VEL_Undo();
    EXPECT_EQ(vel::page().current_number, 1);
    EXPECT_EQ(layer_pixels(1), Pixels(static_cast<size_t>(kW) * kH * 4, 0xFFFF));
    EXPECT_EQ(layer_pixels(2), layer2);
    EXPECT_EQ(under_layer(), layer_pixels(1));
}

// The entry's layer no longer exists, so nothing changes. The position still moves, which is why
// one redo is counted.
TEST_F(HistoryTest, EntryOfADeletedLayerIsSkipped) {
    VEL_SetUndoLevels(5);
    VEL_SetLayer(2);
    paint(2, 0, 0, 3, 3, 0x1357);
    VEL_SaveUndoBuffer(1, 0);
    VEL_SetLayer(1);
    VEL_DeleteLayer(2);
    const Pixels layer1 = layer_pixels(1);
    VEL_Undo();
    EXPECT_EQ(vel::page().current_number, 1);
    EXPECT_EQ(layer_pixels(1), layer1);
    EXPECT_EQ(VEL_GetRedoCount(), 1);
}

// While paused, saves, undo and VEL_SaveUndoBackBuffer do nothing. The dirty rectangle still
// grows, so the first save after resuming records the 5..9 square painted during the pause.
TEST_F(HistoryTest, PauseStopsSaveUndoAndRedoButTheDirtyRectangleGrows) {
    VEL_SetUndoLevels(5);
    paint(1, 0, 0, 1, 1, 0x1111);
    VEL_SaveUndoBuffer(1, 0);
    VEL_PauseUndo();
    paint(1, 5, 5, 9, 9, 0x2222);
    VEL_SaveUndoBuffer(1, 0);
    VEL_Undo();
    EXPECT_EQ(VEL_GetUndoCount(), 1);
    EXPECT_EQ(VEL_GetRedoCount(), 0);
    EXPECT_EQ(layer_pixels(1)[0], 0x1111);
    VEL_SaveUndoBackBuffer(2);
    EXPECT_EQ(under_layer()[0], 0x1111);  // still layer 1's copy
    VEL_ResumeUndo();
    VEL_SaveUndoBuffer(1, 0);
    const vel::history::Entry& e = state().entries[0];
    EXPECT_EQ((std::array{e.x0, e.y0, e.x1, e.y1}), (std::array{5, 5, 9, 9}));
    EXPECT_EQ(VEL_GetUndoCount(), 2);
}

// A save with neither pixels nor mask wanted still occupies the front slot as an empty entry. Undo
// is then refused, and the empty entry is not counted.
TEST_F(HistoryTest, SaveWithNothingWantedPutsAnEmptyEntryInFront) {
    VEL_SetUndoLevels(5);
    paint(1, 0, 0, 3, 3, 0x1111);
    VEL_SaveUndoBuffer(1, 0);
    paint(1, 4, 4, 6, 6, 0x2222);
    VEL_SaveUndoBuffer(0, 0);
    EXPECT_EQ(VEL_CanUndo(), 0);
    EXPECT_EQ(VEL_GetUndoCount(), 1);
    // The under layer still follows the layer only where pixels were saved.
    EXPECT_NE(under_layer()[(4 * kW + 4) * 4], 0x2222);
}

// A mask-only entry restores just the mask. The pixels painted before it are left as they are.
TEST_F(HistoryTest, MaskOnlyEntryRestoresTheMask) {
    VEL_SetUndoLevels(5);
    const Pixels mask_before = mask_values();
    paint_mask(0, 0, 15, 11, 0x8000);
    paint(1, 0, 0, 2, 2, 0x3333);
    VEL_SaveUndoBuffer(0, 1);
    const Pixels layer_after = layer_pixels(1);
    VEL_Undo();
    EXPECT_EQ(mask_values(), mask_before);
    EXPECT_EQ(layer_pixels(1), layer_after);
}

// The query answers 0 both before any save and once the only entry has been undone.
TEST_F(HistoryTest, ColorAtHistoryNeedsAnEntryAtTheRedoPosition) {
    VEL_SetUndoLevels(5);
    EXPECT_EQ(VEL_GetColorAtHistory(1, 1), 0);
    paint(1, 0, 0, 3, 3, 0x12F0);
    VEL_SaveUndoBuffer(1, 0);
    // The under layer now mirrors the layer: R 0x12F0, G 0x12F1, B 0x12F2.
    EXPECT_EQ(VEL_GetColorAtHistory(1, 1), 0x121212);
    EXPECT_EQ(VEL_GetColorAtHistory(1, 1), VEL_GetColorAtUnderLayer(1, 1));
    VEL_Undo();
    EXPECT_EQ(VEL_GetColorAtHistory(1, 1), 0);
}

// The under planes count 10 bytes per page pixel: 8 for the layer and 2 for the mask. On this page
// that is 16 x 12 x 10 / 1024 = 1 KiB.
TEST_F(HistoryTest, UsageCountsBlocksAndClearReturnsToTheUnderPlanes) {
    VEL_SetUndoLevels(5);
    const int32_t under_kb = kW * kH * 10 / 1024;
    EXPECT_EQ(state().usage_kb, under_kb);
    // Use a large page-sized block so that the kilobyte counts are not all zero.
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 256, 128, 32, 0);
    VEL_CreateLayer(1, 256, 128);
    VEL_SetLayer(1);
    const int32_t page_kb = 256 * 128 * 10 / 1024;
    EXPECT_EQ(state().usage_kb, page_kb);
    vel::widen_dirty(0, 0, 99, 49);
    VEL_SaveUndoBuffer(1, 1);
    // Pixels and mask are rounded down separately: 40000 / 1024 = 39 and 10000 / 1024 = 9, on top
    // of 320 KiB for the page.
    EXPECT_EQ(state().usage_kb, page_kb + 100 * 50 * 8 / 1024 + 100 * 50 * 2 / 1024);
    VEL_ClearUndo();
    EXPECT_EQ(state().usage_kb, page_kb);
    EXPECT_EQ(VEL_GetUndoCount(), 0);
}

// Asking for 1 KiB frees the oldest entry, which sits at index 2. The newer entries stay.
TEST_F(HistoryTest, ReduceReleasesTheOldestPixelEntries) {
    VEL_SetUndoLevels(5);
    // Whole-page entries count 16 x 12 x 10 / 1024 = 1 KiB each.
    for (uint16_t v : {0x1000, 0x2000, 0x3000}) {
        paint(1, 0, 0, kW - 1, kH - 1, v);
        VEL_SaveUndoBuffer(1, 0);
    }
    VEL_ReduceUndo(1);
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    EXPECT_TRUE(state().entries[2].empty());
    EXPECT_FALSE(state().entries[0].empty());
    VEL_ReduceUndo(0);  // nothing asked, nothing freed
    EXPECT_EQ(VEL_GetUndoCount(), 2);
}

// Deleting the image also drops the under planes, so the usage falls to 0 and not to the planes'
// size.
TEST_F(HistoryTest, PageDeletionEmptiesTheHistory) {
    VEL_SetUndoLevels(5);
    paint(1, 0, 0, 3, 3, 0x1000);
    VEL_SaveUndoBuffer(1, 1);
    VEL_DeleteImage();
    EXPECT_EQ(VEL_GetUndoCount(), 0);
    EXPECT_EQ(VEL_GetCurrentUndoMemory(), 0);
    EXPECT_EQ(state().usage_kb, 0);
    VEL_Undo();  // nothing to swap into, nothing happens
    EXPECT_EQ(VEL_CanUndo(), 0);
}

// Each 128 x 128 pixel-only entry holds 128 x 128 x 8 / 1024 = 128 KiB.
TEST_F(HistoryTest, ReduceGivesBackWhatTheBlocksCounted) {
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 256, 128, 32, 0);
    VEL_CreateLayer(1, 256, 128);
    VEL_SetLayer(1);
    VEL_SetUndoLevels(5);
    const int32_t page_kb = 256 * 128 * 10 / 1024;
    // Two pixel-only entries of 128 x 128: 128 KiB each.
    for (int i = 0; i < 2; ++i) {
        vel::widen_dirty(i * 128, 0, i * 128 + 127, 127);
        VEL_SaveUndoBuffer(1, 0);
    }
    EXPECT_EQ(state().usage_kb, page_kb + 2 * 128);
    // A single oldest entry already covers 100 KiB, so only one entry goes.
    VEL_ReduceUndo(100);
    EXPECT_EQ(VEL_GetUndoCount(), 1);
    EXPECT_EQ(state().usage_kb, page_kb + 128);
    VEL_ReduceUndo(129);  // more than the last entry holds: everything goes
    EXPECT_EQ(VEL_GetUndoCount(), 0);
    EXPECT_EQ(state().usage_kb, page_kb);
}

// A mask-only entry also returns to its layer. The untouched mask reads 65535 everywhere.
TEST_F(HistoryTest, MaskOnlyUndoAlsoReturnsToTheEntrysLayer) {
    VEL_SetUndoLevels(5);
    paint_mask(0, 0, 5, 5, 0x1000);
    VEL_SaveUndoBuffer(0, 1);
    VEL_SetLayer(2);
    VEL_Undo();
    EXPECT_EQ(vel::page().current_number, 1);
    EXPECT_EQ(mask_values(), Pixels(static_cast<size_t>(kW) * kH, 65535));
}
