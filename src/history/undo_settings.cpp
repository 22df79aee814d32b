// The history's settings: levels, budget and pause.
#include <algorithm>

#include "history/history_ops.h"
#include "history/history_state.h"

namespace vel::history {

void set_levels(int32_t levels) {
    clear();
    state().levels = std::clamp(levels, 0, kMaxLevels);
}

void set_budget_mb(int32_t megabytes) {
    HistoryState& h = state();
    if (megabytes != 0) {
        // Kept within int32 so that a huge request means "unlimited", not a wrapped value.
        const int64_t kb = int64_t{megabytes} * 1024;
        h.budget_kb = static_cast<int32_t>(std::clamp<int64_t>(kb, INT32_MIN, INT32_MAX));
        h.automatic = false;
        return;
    }
    h.automatic = true;
    recompute_budget();
}

void pause() {
    state().paused = true;
}
void resume() {
    state().paused = false;
}

}  // namespace vel::history
