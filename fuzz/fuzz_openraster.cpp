// OpenRaster files as VEL_LoadPageFromOpenRaster reads them: the zip archive, its
// stack.xml and every layer PNG it names; and the stack.xml reader on its own, on the same
// bytes taken as text.
#include <cstddef>
#include <cstdint>

#include "files/openraster.h"
#include "files/stack_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vel::files;
    // A small side limit keeps hostile sizes from turning into long, legitimate decodes.
    constexpr int kMaxSide = 512;
    Stack stack;
    if (parse_stack_xml(reinterpret_cast<const char*>(data), size, stack)) {
        if (stack.width <= 0 || stack.height <= 0) __builtin_trap();
        for (const StackLayer& l : stack.layers)
            if (l.src.empty() || l.opacity < 0.0 || l.opacity > 1.0 || l.slot > 63) __builtin_trap();
    }
    LoadedStack loaded;
    if (read_openraster_memory(data, size, loaded, kMaxSide)) {
        // What the page would take: a canvas within the limit, 1..63 layers in distinct
        // slots, each canvas-sized.
        if (loaded.width <= 0 || loaded.height <= 0 || loaded.width > kMaxSide ||
            loaded.height > kMaxSide || loaded.layers.empty() || loaded.layers.size() > 63)
            __builtin_trap();
        bool used[64] = {};
        for (const LoadedLayer& l : loaded.layers) {
            if (l.slot < 1 || l.slot > 63 || used[l.slot] || l.opacity > 256 ||
                l.pixels.size() != size_t(loaded.width) * size_t(loaded.height) * 4)
                __builtin_trap();
            used[l.slot] = true;
        }
    } else if (!loaded.layers.empty()) {
        __builtin_trap();
    }
    return 0;
}
