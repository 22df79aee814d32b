// The PNG settings of page saves (compression level and row filter), chosen by
// measurement: see docs/file-formats.md.
#pragma once

#include "imaging/picture_io.h"

namespace vel::files {

inline void page_save_png_options(imaging::WriteOptions& opt) {
    opt.png_compression = 3;
    opt.png_filter = -1;
}

}  // namespace vel::files
