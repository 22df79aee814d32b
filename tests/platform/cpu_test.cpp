// The kernel level: probed once, forced by tests, never above what the build and the
// processor run.
#include "platform/cpu.h"

#include <gtest/gtest.h>

namespace {

using vel::platform::KernelLevel;

class KernelLevelTest : public ::testing::Test {
protected:
    // Forcing a level changes what kernel_level() reports for every later caller, so each test
    // ends by putting back the probed best level.
    void TearDown() override {
        vel::platform::force_kernel_level(vel::platform::best_kernel_level());
    }
};

TEST_F(KernelLevelTest, BestLevelFollowsTheProbe) {
    const KernelLevel best = vel::platform::best_kernel_level();
    EXPECT_EQ(best == KernelLevel::Avx2, vel::platform::cpu_has_avx2());
    // The probed best level must never be Reference.
    EXPECT_NE(best, KernelLevel::Reference);
#if !VEL_X86_KERNELS
    EXPECT_FALSE(vel::platform::cpu_has_avx2());
#endif
}

TEST_F(KernelLevelTest, ForcingNeverGoesAboveTheBestLevel) {
    const KernelLevel best = vel::platform::best_kernel_level();
    for (KernelLevel wanted : {KernelLevel::Reference, KernelLevel::Baseline, KernelLevel::Avx2}) {
        const KernelLevel got = vel::platform::force_kernel_level(wanted);
        // The clamp compares the enum's integer values: with best Baseline, asking for Avx2 yields
        // Baseline, while Reference and Baseline come back as asked.
        const KernelLevel expected =
            static_cast<int>(wanted) > static_cast<int>(best) ? best : wanted;
        EXPECT_EQ(got, expected) << vel::platform::kernel_level_name(wanted);
        EXPECT_EQ(vel::platform::kernel_level(), got);
    }
    EXPECT_EQ(vel::platform::force_kernel_level(best), best);
    EXPECT_EQ(vel::platform::kernel_level(), best);
}

}  // namespace
