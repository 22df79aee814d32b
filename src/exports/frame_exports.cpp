// Frame, system queries and memory utilities.
#include <cstdlib>
#include <cstring>

#include "engine/error_detail.h"
#include "engine/frame.h"
#include "engine/transfer.h"
#include "history/history_state.h"
#include "platform/system.h"
#include "velcore.h"

using namespace vel;

namespace {
// A byte count as MiB, cut to 32 bits.
int32_t mib(uint64_t bytes) {
    // Shifting right by 20 divides by 1,048,576 and drops the remainder: 8,589,934,592 bytes gives
    // 8192, and anything under 1 MiB gives 0.
    return static_cast<int32_t>(bytes >> 20);
}
}  // namespace

extern "C" {

// Two levels are needed so the version macros expand before # turns them into text; with
// VEL_STRINGIFY2 alone the macro names themselves would be quoted.
#define VEL_STRINGIFY2(x) #x
#define VEL_STRINGIFY(x) VEL_STRINGIFY2(x)
const char* VEL_GetVersion(void) {
    // The pieces are adjacent string literals joined at compile time, so major 2, minor 5 and
    // patch 1 yield the static string "2.5.1".
    return VEL_STRINGIFY(VELCORE_VERSION_MAJOR) "." VEL_STRINGIFY(
        VELCORE_VERSION_MINOR) "." VEL_STRINGIFY(VELCORE_VERSION_PATCH);
}
void VEL_SetStartDir(const char* dir) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    frame::set_start_dir(dir);
}
void VEL_SetLastError(const char* text) {
    // These three error accessors open no DetailScope.
    frame::set_last_error(text);
}
const char* VEL_GetLastError(void) {
    return frame::last_error();
}
const char* VEL_GetLastErrorDetail(void) {
    return frame::error_detail();
}
int32_t VEL_IsDisplayChanged(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return frame::take_display_changed() ? 1 : 0;
}

int32_t VEL_GetWindowBackgroundColor(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return static_cast<int32_t>(platform::button_face_color());
}
int32_t VEL_GetWindowTextColor(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return static_cast<int32_t>(platform::button_text_color());
}

int32_t VEL_GetTotalPhyMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // Each memory query asks memory_status afresh, so the six figures can come from different
    // moments.
    return mib(platform::memory_status().total_phys);
}
int32_t VEL_GetAvailPhyMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return mib(platform::memory_status().avail_phys);
}
int32_t VEL_GetTotalPgMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return mib(platform::memory_status().total_commit);
}
int32_t VEL_GetAvailPgMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return mib(platform::memory_status().avail_commit);
}
int32_t VEL_GetTotalVirMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return mib(platform::memory_status().total_virtual);
}
int32_t VEL_GetAvailVirMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return mib(platform::memory_status().avail_virtual);
}

int32_t VEL_GetTotalUndoMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return frame::shield(0, [] {
        // The budget is recomputed before it is read, and the kB figure is cut to whole MiB: 2047
        // kB reports 1.
        history::recompute_budget();
        return history::budget_kb() / 1024;
    });
}
int32_t VEL_GetCurrentUndoMemory(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // Unlike the total, the usage is read as it stands, without recomputing and outside shield.
    return history::usage_kb() / 1024;
}

void* VEL_Alloc(int32_t bytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // Zero or negative sizes give nullptr without calling malloc; a block from here comes from
    // std::malloc and must go back through std::free, as VEL_Free does.
    return bytes > 0 ? std::malloc(static_cast<size_t>(bytes)) : nullptr;
}
void VEL_Free(void* block) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // std::free does nothing for nullptr, so a null VEL_Alloc result can be passed back.
    std::free(block);
}
void VEL_Memcpy(void* dst, const void* src, uint32_t bytes) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // memmove keeps overlapping ranges correct; a null on either side skips the copy, and 0 bytes
    // copies nothing.
    if (dst && src) std::memmove(dst, src, bytes);
}
void* BankAdrs(void* block) {
    // Hands the pointer back unchanged.
    return block;
}

int32_t VEL_RenameFile(const char* from, const char* to) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // rename_file's bool becomes 1 or 0.
    return frame::shield(0, [&] { return platform::rename_file(from, to) ? 1 : 0; });
}
const char* VEL_GetDirInfo(void) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    return platform::system_directory();
}

void VEL_SetGridSpacing(int32_t) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
}
void VEL_SetGrid(int32_t) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
}

void VEL_SetPixelRGB24(uint8_t* buffer, int32_t rowBytes, int32_t x, int32_t y, int32_t red,
                       int32_t green, int32_t blue) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Frame);
    // All arguments are passed on unchanged.
    engine::set_pixel_rgb24(buffer, rowBytes, x, y, red, green, blue);
}

}  // extern "C"
