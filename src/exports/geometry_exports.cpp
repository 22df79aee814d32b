// Page geometry: resize, canvas resize, crop, quarter turns, flips and pan.
#include "document/page_geometry.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "process/page_geometry.h"
#include "velcore.h"

using namespace vel;

namespace {
// The low byte of a colour argument.
uint32_t byte_of(int32_t v) {
    // Only bits 0 to 7 survive: 300 gives 44 and -1 gives 255.
    return static_cast<uint32_t>(v) & 0xFFu;
}
}  // namespace

extern "C" {

void VEL_IPLResize(int32_t width, int32_t height, const char* filterName) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The new size and filterName go to the layer resize unchanged.
    frame::guard("IPLResize Excpt", [&] { document::resize_layers(width, height, filterName); });
}
void VEL_IPLResizePage(int32_t width, int32_t height, const char* anchorName) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLResizePage Excpt",
                 [&] { document::resize_canvas(width, height, anchorName); });
}
void VEL_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The four edges go to crop_layers as given, with no ordering check here.
    frame::guard("IPLCrop Excpt", [&] { document::crop_layers(left, top, right, bottom); });
}
void VEL_IPLRotateLeft(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // RotateLeft passes false to turn_layers and RotateRight passes true.
    frame::guard("IPLRotateLeft Excpt", [] { document::turn_layers(false); });
}
void VEL_IPLRotateRight(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLRotateRight Excpt", [] { document::turn_layers(true); });
}
void VEL_IPLFlipHorizontal(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // flip_layers is given true for the horizontal flip and false for the vertical one.
    frame::guard("IPLFlipHorizontal Excpt", [] { process::flip_layers(true); });
}
void VEL_IPLFlipVertical(void) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    // The fault text is spelt as the host knows it.
    frame::guard("IPLVlipVertical Excpt", [] { process::flip_layers(false); });
}
void VEL_IPLPan(int32_t dx, int32_t dy, int32_t edgeMode, int32_t red, int32_t green, int32_t blue,
                int32_t alpha, int32_t throughMask) {
    const frame::DetailScope detail_scope(frame::Family::Process);
    frame::guard("IPLPan Excpt", [&] {
        // Red fills bits 0-7, green 8-15, blue 16-23 and alpha 24-31; << binds tighter than |, so
        // r 255, g 128, b 0, a 255 packs to 0xFF0080FF.
        const uint32_t colour =
            byte_of(red) | byte_of(green) << 8 | byte_of(blue) << 16 | byte_of(alpha) << 24;
        // Only the low byte of throughMask is tested, so 256 counts as off.
        process::pan(dx, dy, edgeMode, colour, (throughMask & 0xFF) != 0);
    });
}

}  // extern "C"
