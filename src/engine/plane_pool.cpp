#include "engine/plane_pool.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>

#include "platform/system.h"

namespace vel::plane_pool {
namespace {

// Below this size a request is not worth a look at the system's memory figures.
constexpr size_t kCheckThreshold = size_t{32} << 20;

struct Spare {
    void* base = nullptr;
    size_t mapped = 0;
};

struct Pool {
    std::mutex lock;
    Spare spares[kSpareSlots];  // oldest first
    int count = 0;
    size_t bytes = 0;
};

constinit Pool g_pool;

// The mapped length of a block for `bytes`: whole granules; 0 when it would overflow.
size_t mapped_length(size_t bytes) {
    size_t rounded = 0;
    if (__builtin_add_overflow(bytes, kMapGranule - 1, &rounded)) return 0;
    return rounded & ~(kMapGranule - 1);
}

void unmap(const Spare& s) {
    if (s.base) munmap(s.base, s.mapped);
}

// Removes spare i (the caller holds the lock) and returns it.
Spare take(Pool& p, int i) {
    const Spare s = p.spares[i];
    for (int j = i + 1; j < p.count; ++j) p.spares[j - 1] = p.spares[j];
    p.spares[--p.count] = Spare{};
    p.bytes -= s.mapped;
    return s;
}

// Every spare out of the pool, to be unmapped by the caller outside the lock.
int take_all(Pool& p, Spare out[kSpareSlots]) {
    int n = 0;
    while (p.count > 0) out[n++] = take(p, 0);
    return n;
}

// A new mapping of `mapped` bytes aligned to the granule, so that the kernel can back it
// with huge pages from the first byte; nullptr when the system refuses.
void* map_block(size_t mapped) {
    size_t span = 0;
    if (__builtin_add_overflow(mapped, kMapGranule, &span)) return nullptr;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kMapGranule - 1) & ~uintptr_t{kMapGranule - 1};
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = start + span, used_end = aligned + mapped;
    if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, mapped, MADV_HUGEPAGE);
#endif
    return block;
}

bool system_can_back(size_t bytes) {
    return bytes < kCheckThreshold || bytes <= platform::backable_bytes();
}

}  // namespace

void* acquire(size_t bytes, bool* fresh) noexcept {
    *fresh = false;
    const size_t mapped = mapped_length(bytes);
    if (bytes == 0 || mapped == 0) return nullptr;
    Pool& p = g_pool;
    {
        const std::lock_guard<std::mutex> hold(p.lock);
        int best = -1;
        for (int i = 0; i < p.count; ++i) {
            const size_t have = p.spares[i].mapped;
            if (have < mapped || have - mapped > mapped / 4) continue;
            if (best < 0 || have < p.spares[best].mapped) best = i;
        }
        if (best >= 0) return take(p, best).base;
    }
    // New memory: the kept blocks go back first when the system could not back it, or
    // when the mapping itself fails.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (system_can_back(mapped)) {
            if (void* block = map_block(mapped)) {
                *fresh = true;
                return block;
            }
        }
        if (spare_blocks() == 0) break;
        release_spare();
    }
    return nullptr;
}

void give_back(void* block, size_t bytes) noexcept {
    if (!block) return;
    const Spare incoming{block, mapped_length(bytes)};
    const platform::MemoryStatus status = platform::memory_status();
    uint64_t cap = status.total_phys / 8;
    if (status.avail_commit / 4 < cap) cap = status.avail_commit / 4;
    Spare evicted[2 * kSpareSlots + 1];
    int n = 0;
    {
        Pool& p = g_pool;
        const std::lock_guard<std::mutex> hold(p.lock);
        // Low memory: kept blocks go back, oldest first, until they fit the bound again.
        while (p.count > 0 && p.bytes > cap) evicted[n++] = take(p, 0);
        if (incoming.mapped > cap) {
            evicted[n++] = incoming;
        } else {
            while (p.count > 0 && (p.count == kSpareSlots || p.bytes + incoming.mapped > cap))
                evicted[n++] = take(p, 0);
            p.spares[p.count++] = incoming;
            p.bytes += incoming.mapped;
        }
    }
    for (int i = 0; i < n; ++i) unmap(evicted[i]);
}

void release_spare() noexcept {
    Spare out[kSpareSlots];
    int n = 0;
    {
        const std::lock_guard<std::mutex> hold(g_pool.lock);
        n = take_all(g_pool, out);
    }
    for (int i = 0; i < n; ++i) unmap(out[i]);
}

size_t spare_bytes() noexcept {
    const std::lock_guard<std::mutex> hold(g_pool.lock);
    return g_pool.bytes;
}

int spare_blocks() noexcept {
    const std::lock_guard<std::mutex> hold(g_pool.lock);
    return g_pool.count;
}

}  // namespace vel::plane_pool
