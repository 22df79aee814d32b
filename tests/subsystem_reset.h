// Returns every subsystem to its load-time state, so that a test leaves nothing behind
// for the next one in the same process.
#pragma once

#include "brush/tool_settings.h"
#include "compose/view_state.h"
#include "devices/devices_reset.h"
#include "engine/page_ops.h"
#include "files/new_rgba.h"
#include "engine/workers.h"
#include "history/history_state.h"
#include "mask/mask_ops.h"
#include "process/ipl_buffers.h"
#include "process/drawing.h"

inline void reset_subsystems() {
    vel::engine::reset();
    vel::mask::reset();
    vel::brush::reset();
    vel::compose::reset();
    vel::history::reset();
    vel::process::reset();
    vel::files::reset();
    vel::process::reset_drawing();
    vel::workers::set_count(0);
    vel::devices::reset();
}
