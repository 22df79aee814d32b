#include "engine/plane.h"

#include <cstdlib>
#include <cstring>

#include "engine/plane_pool.h"
#include "platform/system.h"

namespace vel {
namespace {

// Below this size an allocation is not worth a look at the system's memory figures.
constexpr size_t kCheckThreshold = size_t{32} << 20;
constexpr size_t kAlignment = 64;

void* allocate_small(size_t bytes) {
    if (bytes >= kCheckThreshold && bytes > platform::backable_bytes()) return nullptr;
    size_t rounded = 0;
    if (__builtin_add_overflow(bytes, kAlignment - 1, &rounded)) return nullptr;
    rounded &= ~(kAlignment - 1);
    return std::aligned_alloc(kAlignment, rounded);
}

// Under AddressSanitizer large blocks come from malloc like small ones: the sanitizer
// watches the bytes around a malloc block but not around a mapping of our own, so a plane
// overrun would go unseen in the builds made to find one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolLargeBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolLargeBlocks = false;
#else
constexpr bool kPoolLargeBlocks = true;
#endif
#else
constexpr bool kPoolLargeBlocks = true;
#endif

bool pooled(size_t bytes) {
    return kPoolLargeBlocks && bytes >= plane_pool::kLargeBlock;
}

}  // namespace

bool checked_size(size_t a, size_t b, size_t* out) noexcept {
    return !__builtin_mul_overflow(a, b, out);
}

void* allocate_bytes(size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    if (pooled(bytes)) {
        bool fresh = false;
        return plane_pool::acquire(bytes, &fresh);
    }
    return allocate_small(bytes);
}

void* allocate_zeroed_bytes(size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    if (pooled(bytes)) {
        bool fresh = false;
        void* block = plane_pool::acquire(bytes, &fresh);
        // New anonymous memory reads as zero; only a reused block is cleared.
        if (block && !fresh) std::memset(block, 0, bytes);
        return block;
    }
    void* block = allocate_small(bytes);
    if (block) std::memset(block, 0, bytes);
    return block;
}

void release_bytes(void* block, size_t bytes) noexcept {
    if (!block) return;
    if (pooled(bytes))
        plane_pool::give_back(block, bytes);
    else
        std::free(block);
}

}  // namespace vel
