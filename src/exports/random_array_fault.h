// The fault text of a random byte array that could not be made. The call that needed it
// goes on without the array.
#pragma once

#include "engine/frame.h"

namespace vel::exports {

inline void report_random_array(bool made) {
    if (!made) frame::set_last_error("MakeRandArrayByte Excpt");
}

}  // namespace vel::exports
