// The worker threads of rendering and merging.
#include "engine/error_detail.h"
#include "engine/workers.h"
#include "velcore.h"

using namespace vel;

extern "C" {

void VEL_SetWorkerCount(int32_t n) {
    const frame::DetailScope detail_scope(frame::Family::Frame);
    // A negative count is refused: -1, for example, gives "worker count -1 is negative", and
    // set_count is not called. Zero and above go straight through.
    if (n < 0) {
        frame::refuse("worker count %d is negative", n);
        return;
    }
    workers::set_count(n);
}

int32_t VEL_GetWorkerCount(void) {
    const frame::DetailScope detail_scope(frame::Family::Frame);
    return workers::count();
}

}  // extern "C"
