// One filter-script run: the interpreter, the single-buffer flag and the limits a run
// works under. Process-wide; runs never overlap.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace vel::script {

// The fifteen arguments of a run as the host passes them.
struct RunArguments {
    const char* path = nullptr;
    int32_t sliders[6] = {};  // thousandths
    int32_t styles[2] = {};   // zero-based choices
    int32_t flags[6] = {};    // only the low byte counts
};

// Limits for untrusted callers (the fuzz harness): an instruction budget after which the
// script is stopped with an error, and whether the libraries that reach the file system
// and other programs (io, os, require and friends) stay open. A host run has no budget
// and every standard library.
struct RunLimits {
    uint64_t instruction_budget = 0;  // 0: unlimited
    size_t memory_limit = 0;          // interpreter bytes; 0: half of what the system can back
    bool system_libraries = true;
    // The FFI pixel functions where the interpreter has them (fast_pixels.h); off runs the C
    // functions everywhere.
    bool fast_pixels = true;
};

// Runs the script at args.path on the processing buffers and writes the result back into
// the current layer when it succeeds. Does nothing when either RGBA32 buffer is missing.
void run_filter(const RunArguments& args, const RunLimits& limits = {}) noexcept;

// The single-buffer flag: reads come from the destination buffer while it is on.
bool single_buffer() noexcept;
void set_single_buffer(bool on) noexcept;

// The run state at load time.
void reset() noexcept;

}  // namespace vel::script
