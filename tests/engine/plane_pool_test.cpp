// The pool of large plane blocks: a kept block is reused only when it is large enough,
// reused blocks are cleared for zeroed planes, and kept memory goes back to the system on
// page deletion and when memory runs low.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "child_process.h"
#include "engine/plane.h"
#include "engine/plane_pool.h"
#include "platform/system.h"
#include "velcore.h"

namespace {

using vel::plane_pool::kLargeBlock;
using vel::plane_pool::kMapGranule;

class PlanePool : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef VELCORE_UNDER_ASAN
        GTEST_SKIP() << "under the address sanitizer planes come from malloc, not the pool";
#endif
        vel::plane_pool::release_spare();
    }
    void TearDown() override {
        vel::platform::set_memory_status_source(nullptr);
        vel::plane_pool::release_spare();
    }
};

TEST_F(PlanePool, NeverHandsOutABlockSmallerThanAsked) {
    // A kept block of 16 MiB; requests just above it, far below it and equal to it.
    {
        vel::Plane<uint8_t> p;
        ASSERT_TRUE(p.allocate(16 << 20));
    }
    ASSERT_EQ(vel::plane_pool::spare_blocks(), 1);
    vel::Plane<uint8_t> bigger;
    ASSERT_TRUE(bigger.allocate((16 << 20) + 1));
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 1);  // too small: new memory instead
    // The whole block is usable: writing its last byte is fine under the sanitizers.
    bigger.data()[bigger.size() - 1] = 1;
    vel::Plane<uint8_t> much_smaller;
    ASSERT_TRUE(much_smaller.allocate(kLargeBlock));
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 1);  // a quarter too large: not handed out
    vel::Plane<uint8_t> same;
    ASSERT_TRUE(same.allocate((16 << 20) - 100));
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 0);  // the kept block serves it
    std::memset(same.data(), 7, same.size());
}

TEST_F(PlanePool, ReusedBlocksAreClearedForZeroedPlanes) {
    const size_t count = (12 << 20) / 8;
    {
        vel::Plane<uint64_t> dirty;
        ASSERT_TRUE(dirty.allocate(count));
        std::memset(dirty.data(), 0xAB, dirty.bytes());
    }
    ASSERT_EQ(vel::plane_pool::spare_blocks(), 1);
    vel::Plane<uint64_t> zeroed;
    ASSERT_TRUE(zeroed.allocate_zeroed(count));
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 0);
    for (size_t i = 0; i < count; i += 4099) ASSERT_EQ(zeroed.data()[i], 0u) << i;
    EXPECT_EQ(zeroed.data()[count - 1], 0u);
    // Fresh memory reads as zero too, and small planes are cleared as well.
    vel::Plane<uint64_t> fresh;
    ASSERT_TRUE(fresh.allocate_zeroed(count));
    EXPECT_EQ(fresh.data()[count / 2], 0u);
    vel::Plane<uint16_t> small;
    ASSERT_TRUE(small.allocate_zeroed(1000));
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(small.data()[i], 0);
}

TEST_F(PlanePool, KeepsAFewBlocksWithinItsBounds) {
    {
        vel::Plane<uint8_t> p[vel::plane_pool::kSpareSlots + 2];
        for (auto& plane : p) ASSERT_TRUE(plane.allocate(kLargeBlock));
    }
    EXPECT_EQ(vel::plane_pool::spare_blocks(), vel::plane_pool::kSpareSlots);
    EXPECT_EQ(vel::plane_pool::spare_bytes(), size_t(vel::plane_pool::kSpareSlots) * kLargeBlock);
    // Low memory: a released block is not kept, and older ones go back to make room.
    vel::platform::set_memory_status_source([] {
        vel::platform::MemoryStatus s;
        s.total_phys = uint64_t{64} << 30;
        s.avail_phys = s.avail_commit = 4 * kLargeBlock;  // a quarter: one block may stay
        s.avail_virtual = uint64_t{1} << 40;
        return s;
    });
    {
        vel::Plane<uint8_t> p;
        ASSERT_TRUE(p.allocate(2 * kLargeBlock));
    }
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 1);
    EXPECT_EQ(vel::plane_pool::spare_bytes(), kLargeBlock);
}

TEST_F(PlanePool, PageDeletionGivesTheKeptMemoryBack) {
    VEL_CreateImage(nullptr, 2000, 1000, 16, 0);
    VEL_CreateLayer(1, 2000, 1000);
    VEL_CreateLayer(2, 2000, 1000);  // 16 MB each
    VEL_DeleteLayer(2);
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 1);
    // The kept block comes back as the next layer of that size, cleared.
    ASSERT_EQ(VEL_CreateLayer(3, 2000, 1000), 1);
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 0);
    VEL_SetLayer(3);
    EXPECT_EQ(VEL_GetColorAtSurface(1999, 999), -1);  // transparent
    VEL_DeleteImage();
    EXPECT_EQ(vel::plane_pool::spare_blocks(), 0);
    EXPECT_EQ(vel::plane_pool::spare_bytes(), 0u);
}

TEST_F(PlanePool, LargeBlocksAreMappedInWholeGranules) {
    vel::Plane<uint8_t> p;
    ASSERT_TRUE(p.allocate(kLargeBlock + 1));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.data()) % kMapGranule, 0u);
    p.reset();
    EXPECT_EQ(vel::plane_pool::spare_bytes(), kLargeBlock + kMapGranule);
}

}  // namespace
