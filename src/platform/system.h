// Operating-system services the engine relies on, behind a small interface.
// Each function is implemented once per backend (src/platform/linux/ first).
// Nothing here knows about pages or layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vel::platform {

// Memory figures in bytes, as the host expects them from the original platform's
// memory status: physical memory, commit ("page file") memory and the process's
// virtual address space.
struct MemoryStatus {
    uint64_t total_phys = 0;
    uint64_t avail_phys = 0;
    uint64_t total_commit = 0;
    uint64_t avail_commit = 0;
    uint64_t total_virtual = 0;
    uint64_t avail_virtual = 0;
};

// Reads the current memory figures. Fields the system cannot tell stay 0.
MemoryStatus memory_status();

// Replaces the system's memory figures with those of `source` (nullptr restores the
// system's). For tests that drive the memory-dependent logic with known figures.
using MemoryStatusSource = MemoryStatus (*)();
void set_memory_status_source(MemoryStatusSource source);

// How many bytes of new memory the system can actually back right now: what can be
// committed without the out-of-memory killer stepping in, and what still fits into the
// process's address-space limit. Used to refuse very large planes up front.
uint64_t backable_bytes();

// System colours as 0x00BBGGRR.
uint32_t button_face_color();
uint32_t button_text_color();

// The system directory a host would look in for shared system resources.
const char* system_directory();

// Renames or moves a file, across file systems too. Fails when `to` already exists.
bool rename_file(const char* from, const char* to);

// Display-change notification: a backend (or a test) reports a display change or a
// resume from sleep; the engine registers one callback for it when the library loads.
using DisplayChangeCallback = void (*)();
void set_display_change_callback(DisplayChangeCallback callback);
void notify_display_changed();

}  // namespace vel::platform
