// The paint layer: the stroke in progress, page-sized, outside the layer table. The brush
// subsystem makes, clears and paints it; the compositor reads and merges it.
#pragma once

#include "engine/page.h"

namespace vel {

LayerRecord& paint_layer_record() noexcept;

// The paint layer when it holds page-sized pixels, otherwise nullptr.
LayerRecord* paint_layer() noexcept;

}  // namespace vel
