/*
 * Checks a host buffer before a transfer. host_rows8 refuses a null pointer or a pitch too short
 * for a row. host_rows16 adds the 2-byte alignment test. Each refusal records its reason through
 * frame::refuse, and the caller gets false.
 */
#include "engine/host_buffer.h"

#include "engine/error_detail.h"

namespace vel::engine {

bool host_rows8(const void* p, int64_t row_bytes, int64_t width, int bytes_per_pixel) {
    if (!p) {
        frame::refuse("the buffer is null");
        return false;
    }
    if (!pitch_holds(row_bytes, width, bytes_per_pixel)) {
        frame::refuse("row pitch %lld does not hold a row of %lld pixels (%lld bytes)",
                      static_cast<long long>(row_bytes), static_cast<long long>(width),
                      static_cast<long long>(width * bytes_per_pixel));
        return false;
    }
    return true;
}

bool host_rows16(const void* p, int64_t row_bytes, int64_t width) {
    // The 8-bit checks run first at 8 bytes per pixel, so a null or short buffer is reported
    // before any alignment problem.
    if (!host_rows8(p, row_bytes, width, 8)) return false;
    if (!aligned16(p, row_bytes)) {
        frame::refuse("a 16-bit buffer needs an even address and an even row pitch (pitch %lld)",
                      static_cast<long long>(row_bytes));
        return false;
    }
    return true;
}

}  // namespace vel::engine
