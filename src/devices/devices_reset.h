// Returns the devices subsystem to its load-time state: movie writer closed, codec
// uncompressed, PDF list empty, no scanner chosen.
#pragma once

#include "devices/movie.h"
#include "devices/pdf_export.h"
#include "devices/scan.h"

namespace vel::devices {

inline void reset() {
    reset_movie();
    reset_pdf();
    reset_scanner();
}

}  // namespace vel::devices
