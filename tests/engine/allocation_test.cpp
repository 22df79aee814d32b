// Allocation failure is an expected event: a 10000 x 10000 page with layers added until
// memory runs out gives VEL_CreateLayer results of 0, never a crash. The page runs in a
// child process under a lowered address-space limit so that the test process is not
// affected.
#include <gtest/gtest.h>
#include <unistd.h>

#include "child_process.h"
#include "engine/plane.h"
#include "platform/system.h"
#include "velcore.h"

TEST(AllocationFailure, HugePageRunsOutOfLayersGracefully) {
#ifdef VELCORE_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
    const int status = run_in_child([] {
        // Room for the page's own planes (about 1.2 GB) and two or three layers of 800 MB.
        if (!limit_address_space(uint64_t{3300} << 20)) return 10;
        VEL_CreateImage(nullptr, 10000, 10000, 200, 0);
        int created = 0, refused = 0;
        for (int n = 1; n < 64; ++n) {
            if (VEL_CreateLayer(n, 10000, 10000)) ++created;
            else ++refused;
        }
        if (created < 1) return 11;
        if (refused < 1) return 12;
        if (VEL_GetLayerCount() != created) return 13;
        // The engine keeps working after the failures.
        VEL_SetLayer(1);
        if (VEL_GetColorAtSurface(9999, 9999) != 0xFFFFFF) return 14;
        VEL_DeleteImage();
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST(AllocationFailure, PlanesTheSystemCannotBackAreRefusedUpFront) {
    const uint64_t backable = vel::platform::backable_bytes();
    ASSERT_GT(backable, 0u);
    // More than the system can back: refused before anything is touched.
    vel::Plane<uint8_t> plane;
    EXPECT_FALSE(plane.allocate(static_cast<size_t>(backable + (uint64_t{1} << 30))));
    EXPECT_FALSE(plane);
    // Sizes whose byte count overflows are refused too.
    vel::Plane<uint64_t> huge;
    EXPECT_FALSE(huge.allocate(SIZE_MAX / 4));
    EXPECT_TRUE(plane.allocate(64));
}
