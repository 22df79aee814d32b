/*
 * Finds out once whether AVX2 can run and keeps the kernel level in use in one atomic value. That
 * value starts at the best level available and can be lowered on request. cpu_has_avx2 caches its
 * probe in a function-local static. best_kernel_level builds on that result, and both kernel_level
 * and force_kernel_level read or write the shared level.
 */
#include "platform/cpu.h"

#include <atomic>

namespace vel::platform {
namespace {

bool probe_avx2() {
#if VEL_X86_KERNELS
    // The compiler's probe reads CPUID and, for the AVX family, also checks with XGETBV
    // that the operating system saves the YMM registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<int>& level_in_use() {
    // Set on the first call to kernel_level or force_kernel_level. Relaxed ordering is enough
    // because the level is a single value that guards no other data.
    static std::atomic<int> level{static_cast<int>(best_kernel_level())};
    return level;
}

}  // namespace

bool cpu_has_avx2() {
    static const bool has = probe_avx2();
    return has;
}

KernelLevel best_kernel_level() {
    return cpu_has_avx2() ? KernelLevel::Avx2 : KernelLevel::Baseline;
}

KernelLevel kernel_level() {
    return static_cast<KernelLevel>(level_in_use().load(std::memory_order_relaxed));
}

KernelLevel force_kernel_level(KernelLevel level) {
    const KernelLevel best = best_kernel_level();
    // A request above what is available is clamped, so asking for Avx2 without AVX2 support leaves
    // Baseline.
    if (static_cast<int>(level) > static_cast<int>(best)) level = best;
    // A value cast from a negative integer falls back to Reference.
    if (static_cast<int>(level) < 0) level = KernelLevel::Reference;
    level_in_use().store(static_cast<int>(level), std::memory_order_relaxed);
    return level;
}

const char* kernel_level_name(KernelLevel level) {
    switch (level) {
        case KernelLevel::Reference:
            return "reference";
        case KernelLevel::Baseline:
            return "baseline";
        case KernelLevel::Avx2:
            return "avx2";
    }
    // This is reached only for a value cast from outside the enum.
    return "unknown";
}

}  // namespace vel::platform
