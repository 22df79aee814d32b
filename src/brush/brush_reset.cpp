// The brush subsystem's state back at its load-time values.
#include "brush/brush_planes.h"
#include "brush/image_brush.h"
#include "brush/random.h"
#include "brush/spline.h"
#include "brush/tool_settings.h"

namespace vel::brush {

void reset() noexcept {
    settings() = ToolSettings{};
    random_state() = RandomState{};
    planes() = BrushPlanes{};
    image_brush() = ImageBrush{};
    forget_spline();
}

}  // namespace vel::brush
