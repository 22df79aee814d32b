// The four processing buffers: source and destination, RGBA32 and RGB24, page-sized.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel::process {

struct IplBuffers {
    Plane<uint8_t> src32, dst32, src24, dst24;
};

IplBuffers& buffers();

void release_buffers() noexcept;

// The buffers released: the load-time state.
void reset() noexcept;

}  // namespace vel::process
