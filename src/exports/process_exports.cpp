// The processing buffers.
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "process/ipl_buffers.h"
#include "velcore.h"

using namespace vel;

namespace {
// An allocation that fails leaves the buffer absent; the host finds out when the effects
// that need it do nothing, and the detail channel says why.
void allocated(bool ok, const char* which) {
    // The text is built from which: for example, "RGB24 destination" gives "the RGB24 destination
    // buffer could not be made (no page or no memory)"; a true ok reports nothing.
    if (!ok) frame::refuse("the %s buffer could not be made (no page or no memory)", which);
}
}  // namespace

extern "C" {

// The argument is unnamed and never read, and the result is 1 every time.
int32_t VEL_IPLInit(int32_t) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    return 1;
}
// Only the DetailScope runs here; buffers are released by the Free exports, not by this one.
void VEL_IPLExit(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
}
void VEL_IPLAllocSrcBuffer32(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The check on alloc_src32's result runs inside the guard, so refuse is called within the
    // guarded scope.
    frame::guard("IPLAllocSrcBuffer32 Excpt",
                 [] { allocated(process::alloc_src32(), "RGBA32 source"); });
}
// The update and set calls run with no guard, and set_src32 receives a pixel pointer with no size.
void VEL_IPLUpdateSrcBuffer32(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    process::update_src32();
}
void VEL_IPLSetSrcBuffer32(const uint8_t* pixels) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    process::set_src32(pixels);
}
void VEL_IPLFreeSrcBuffer32(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLFreeSrcBuffer32 Excpt", [] { process::free_src32(); });
}
void VEL_IPLAllocDstBuffer32(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLAllocDstBuffer32 Excpt",
                 [] { allocated(process::alloc_dst32(), "RGBA32 destination"); });
}
void VEL_IPLFreeDstBuffer32(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLFreeDstBuffer32 Excpt", [] { process::free_dst32(); });
}
// The 24-bit source and destination buffers follow the same alloc, check and free pattern as the
// 32-bit pair.
void VEL_IPLAllocSrcBuffer24(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLAllocSrcBuffer24 Excpt",
                 [] { allocated(process::alloc_src24(), "RGB24 source"); });
}
void VEL_IPLFreeSrcBuffer24(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLFreeSrcBuffer24 Excpt", [] { process::free_src24(); });
}
void VEL_IPLAllocDstBuffer24(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLAllocDstBuffer24 Excpt",
                 [] { allocated(process::alloc_dst24(), "RGB24 destination"); });
}
void VEL_IPLFreeDstBuffer24(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLFreeDstBuffer24 Excpt", [] { process::free_dst24(); });
}

}  // extern "C"
