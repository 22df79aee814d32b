// Large plane blocks: mapped from the system with huge pages asked for, and a few released
// blocks kept for reuse, so that a page-sized plane freed and made again (an undo step, a
// layer, a temporary image) is not fresh memory faulted in 4 KiB at a time on every use.
#pragma once

#include <cstddef>

namespace vel::plane_pool {

// Blocks of at least this many bytes go through the pool; smaller ones through malloc.
constexpr size_t kLargeBlock = size_t{8} << 20;
// Blocks are mapped in whole multiples of this (the huge-page size on x86-64).
constexpr size_t kMapGranule = size_t{2} << 20;
// At most this many released blocks are kept.
constexpr int kSpareSlots = 4;

// A block of at least `bytes` bytes (64-byte aligned), or nullptr. `*fresh` tells whether
// it is new memory from the system, which reads as zero. A kept block is handed out only
// when it is at least `bytes` long and at most a quarter longer. New memory is refused up
// front when the system cannot back it (the kept blocks are given back first and the
// check repeated).
void* acquire(size_t bytes, bool* fresh) noexcept;

// Takes back a block from acquire with the `bytes` it was asked with. It is kept for reuse
// while the kept blocks stay within kSpareSlots, an eighth of physical memory and a quarter
// of the memory still available; otherwise (or to make room) blocks go back to the system.
void give_back(void* block, size_t bytes) noexcept;

// Returns every kept block to the system (page deletion, page resizing, low memory).
void release_spare() noexcept;

// What the pool keeps now: the mapped bytes and the number of blocks.
size_t spare_bytes() noexcept;
int spare_blocks() noexcept;

}  // namespace vel::plane_pool
