// The processor's vector features, probed once, and the one kernel level that every
// vectorised routine (compositing spans, merge rows, dabs, resampling, pixel-row
// transfers) runs at.
//
//   Reference  the plain per-pixel loops every faster kernel is checked against;
//   Baseline   the kernels for the build's baseline instruction set (SSE2 on x86-64, or
//              portable code when the build leaves the x86 intrinsics out);
//   Avx2       the AVX2 kernels, where the subsystem has them and the processor runs them.
//
// All levels give the same bits. The level starts at the best one available; tests and
// benchmarks may force a lower one.
#pragma once

// VELCORE_VECTOR (set by the build, on by default) allows the x86 intrinsic kernels. With
// it off, or on another processor family, VEL_X86_KERNELS is 0 and only portable code is
// compiled.
#if defined(VELCORE_VECTOR) && VELCORE_VECTOR && defined(__x86_64__) && defined(__GNUC__)
#define VEL_X86_KERNELS 1
#else
#define VEL_X86_KERNELS 0
#endif

namespace vel::platform {

enum class KernelLevel : int { Reference = 0, Baseline = 1, Avx2 = 2 };

// True when the processor and the operating system run AVX2 code (the CPUID feature bit
// and the saved YMM state); always false when the build has no x86 kernels.
bool cpu_has_avx2();

// The highest level this build and this processor support.
KernelLevel best_kernel_level();

// The level in use now.
KernelLevel kernel_level();

// Forces a level, lowered to best_kernel_level() when it is above it; returns the level in
// use from now on. force_kernel_level(best_kernel_level()) restores the default.
KernelLevel force_kernel_level(KernelLevel level);

// "reference", "baseline" or "avx2".
const char* kernel_level_name(KernelLevel level);

}  // namespace vel::platform
