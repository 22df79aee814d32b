#include "engine/plane.h"

#include <cstdlib>

#include "platform/system.h"

namespace vel {
namespace {

// Below this size an allocation is not worth a look at the system's memory figures.
constexpr size_t kCheckThreshold = size_t{32} << 20;
constexpr size_t kAlignment = 64;

}  // namespace

bool checked_size(size_t a, size_t b, size_t* out) noexcept {
    return !__builtin_mul_overflow(a, b, out);
}

void* allocate_bytes(size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    if (bytes >= kCheckThreshold && bytes > platform::backable_bytes()) return nullptr;
    size_t rounded = 0;
    if (__builtin_add_overflow(bytes, kAlignment - 1, &rounded)) return nullptr;
    rounded &= ~(kAlignment - 1);
    return std::aligned_alloc(kAlignment, rounded);
}

void release_bytes(void* block) noexcept { std::free(block); }

}  // namespace vel
