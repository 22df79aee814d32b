#include <gtest/gtest.h>

#include <algorithm>

#include "history_fixture.h"
#include "platform/system.h"

using vel::history::state;

namespace {

vel::platform::MemoryStatus g_figures;
vel::platform::MemoryStatus injected() {
    return g_figures;
}

// Installs fixed memory figures for one test.
struct InjectedMemory {
    InjectedMemory(uint64_t avail_phys, uint64_t avail_commit) {
        g_figures = {};
        g_figures.avail_phys = avail_phys;
        g_figures.avail_commit = avail_commit;
        g_figures.avail_virtual = uint64_t{1} << 40;
        vel::platform::set_memory_status_source(injected);
    }
    ~InjectedMemory() { vel::platform::set_memory_status_source(nullptr); }
};

constexpr uint64_t kMiB = uint64_t{1} << 20;

}  // namespace

TEST_F(HistoryTest, BudgetZeroKeepsExactlyOneEntry) {
    VEL_SetUndoLevels(10);
    state().budget_kb = 0;
    for (uint16_t v : {0x1000, 0x2000, 0x3000}) {
        paint(1, 0, 0, 2, 2, v);
        VEL_SaveUndoBuffer(1, 0);
        EXPECT_EQ(VEL_GetUndoCount(), 1);
    }
    VEL_Undo();
    EXPECT_EQ(layer_pixels(1)[0], 0x2000);
}

TEST_F(HistoryTest, EntryLargerThanTheBudgetIsStoredAlone) {
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 512, 512, 32, 0);
    VEL_CreateLayer(1, 512, 512);
    VEL_SetLayer(1);
    VEL_SetUndoLevels(10);
    VEL_SetUndoMB(4);  // the under planes alone take 2560 KiB; a page entry as much again
    for (int i = 0; i < 2; ++i) {
        vel::widen_dirty(i * 10, 0, i * 10 + 9, 9);
        VEL_SaveUndoBuffer(1, 1);
    }
    EXPECT_EQ(VEL_GetUndoCount(), 2);
    VEL_SaveUndoBuffer(1, 1);  // no dirty rectangle: the whole page
    EXPECT_EQ(VEL_GetUndoCount(), 1);
    EXPECT_EQ(state().entries[0].pixels.size(), size_t{512} * 512 * 4);
    EXPECT_EQ(state().usage_kb, 2560 + 2048 + 512);
    EXPECT_EQ(VEL_CanUndo(), 1);
}

TEST_F(HistoryTest, AutomaticBudgetFollowsTheFreeMemory) {
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 1024, 1024, 32, 0);  // q = 1024, usage 10240 KiB
    struct Case {
        uint64_t phys, commit;
        int32_t budget_kb;
    };
    const Case cases[] = {
        // trunc(0.85 x 1048576 + 10240) - 20 x 1024 = 891289 + 10240 - 20480 (rounded down)
        {1024 * kMiB, 2048 * kMiB, 881049},
        {4096 * kMiB, 1024 * kMiB, 881049},  // the smaller figure counts
        {1 * kMiB, 1 * kMiB, 15 * 1024},     // never below 15 KiB per 1024 page pixels
        {0, 8192 * kMiB, 15 * 1024},
    };
    for (const Case& c : cases) {
        InjectedMemory memory(c.phys, c.commit);
        VEL_SetUndoMB(0);
        EXPECT_EQ(state().budget_kb, c.budget_kb) << c.phys << " " << c.commit;
        EXPECT_EQ(VEL_GetTotalUndoMemory(), c.budget_kb / 1024);
    }
}

// The address-space limit bounds the budget like the free memory does: memory the process
// cannot map is no room for undo steps. Same page and arithmetic as above.
TEST_F(HistoryTest, AutomaticBudgetStaysWithinTheAddressSpaceLimit) {
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 1024, 1024, 32, 0);  // q = 1024, usage 10240 KiB
    struct Case {
        uint64_t phys, commit, virt;
        int32_t budget_kb;
    };
    const Case cases[] = {
        {4096 * kMiB, 4096 * kMiB, 1024 * kMiB, 881049},  // 0.85 x 1 GiB + 10240 - 20480
        {1024 * kMiB, 4096 * kMiB, 2048 * kMiB, 881049},  // the physical figure is smaller
        {4096 * kMiB, 4096 * kMiB, 0, 15 * 1024},         // no room left: the floor
    };
    for (const Case& c : cases) {
        InjectedMemory memory(c.phys, c.commit);
        g_figures.avail_virtual = c.virt;
        VEL_SetUndoMB(0);
        EXPECT_EQ(state().budget_kb, c.budget_kb) << c.phys << " " << c.commit << " " << c.virt;
        // Planes are refused up front against the same two limits.
        EXPECT_EQ(vel::platform::backable_bytes(), std::min(c.commit, c.virt));
    }
}

TEST_F(HistoryTest, AutomaticBudgetIsRecomputedOnQueryAndFixedBudgetIsNot) {
    {
        InjectedMemory memory(1024 * kMiB, 1024 * kMiB);
        VEL_SetUndoMB(0);
    }
    {
        InjectedMemory memory(2048 * kMiB, 2048 * kMiB);
        // 0.85 x 2 GiB in KiB, plus the 1 KiB usage of the 16 x 12 page, q = 0.
        EXPECT_EQ(VEL_GetTotalUndoMemory(), (1782579 + 1) / 1024);
        VEL_SetUndoMB(5);
        EXPECT_EQ(VEL_GetTotalUndoMemory(), 5);
        EXPECT_FALSE(state().automatic);
    }
    VEL_SetUndoMB(3000000);  // kept within 32 bits rather than wrapped
    EXPECT_EQ(state().budget_kb, INT32_MAX);
    VEL_SetUndoMB(64);
}

namespace {
// Free memory that shrinks by what the history holds, so that releasing undo entries
// makes room the way it would on a real machine.
vel::platform::MemoryStatus shrinking_with_usage() {
    const uint64_t held = uint64_t(vel::history::state().usage_kb) * 1024;
    const uint64_t total = uint64_t{100000} * 1024;
    vel::platform::MemoryStatus s;
    s.avail_phys = s.avail_commit = total > held ? total - held : 0;
    s.avail_virtual = uint64_t{1} << 40;
    return s;
}
}  // namespace

TEST_F(HistoryTest, LayerCreationReleasesUndoMemoryAndRetries) {
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 2048, 2048, 32, 0);
    VEL_CreateLayer(1, 2048, 2048);
    VEL_SetLayer(1);
    VEL_SetUndoLevels(5);
    VEL_SetUndoMB(1024);
    VEL_SaveUndoBuffer(1, 1);  // a whole-page entry: 40 MiB of undo memory
    ASSERT_EQ(VEL_GetUndoCount(), 1);
    vel::platform::set_memory_status_source(shrinking_with_usage);
    // 32 MiB for the layer fit only once the entry is gone.
    const int32_t created = VEL_CreateLayer(2, 2048, 2048);
    vel::platform::set_memory_status_source(nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(VEL_GetUndoCount(), 0);
}
