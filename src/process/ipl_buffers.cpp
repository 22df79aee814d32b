#include "process/ipl_buffers.h"

namespace vel::process {
namespace {
constinit IplBuffers g_buffers;
}

IplBuffers& buffers() {
    return g_buffers;
}

void reset() noexcept {
    g_buffers = IplBuffers{};
}

void release_buffers() noexcept {
    g_buffers.src32.reset();
    g_buffers.dst32.reset();
    g_buffers.src24.reset();
    g_buffers.dst24.reset();
}

}  // namespace vel::process
