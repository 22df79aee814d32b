// The layer list of an OpenRaster file (stack.xml): writing it, and reading it with a
// small XML reader that accepts what paint programs write (declarations, comments,
// nested stacks, either quote, the five named entities and character references) and
// refuses anything malformed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel::files {

// Our own attributes live in this namespace, bound to the prefix "vel".
inline constexpr const char* kVelNamespace = "urn:velcore:openraster";

struct StackLayer {
    std::string name;
    std::string src;            // the layer's PNG inside the archive
    int x = 0, y = 0;           // the PNG's top-left on the canvas
    bool visible = true;
    double opacity = 1.0;       // 0..1
    std::string composite_op;   // "svg:src-over", ... ("" when absent)
    std::string blend_mode;     // vel:blend-mode, our mode name ("" when absent)
    int slot = -1;              // vel:slot (-1 when absent)
    bool alpha_lock = false;    // vel:alpha-lock
};

struct Stack {
    int width = 0;
    int height = 0;
    int xres = 0, yres = 0;            // dots per inch, 0 when absent
    std::vector<StackLayer> layers;    // bottom layer first
};

// The XML text of a stack; `layers` bottom first (written top first, as the format wants).
std::string write_stack_xml(const Stack& stack);

// Parses stack.xml. Layers of nested stacks are taken in order; a hidden stack hides its
// layers. False on malformed XML, a missing or bad canvas size, or more than 4096
// elements.
bool parse_stack_xml(const char* text, size_t n, Stack& out);

// The OpenRaster composite operation of a blend mode name, or nullptr when the format has
// none for it; and the mode name for an operation, or nullptr.
const char* composite_op_for_mode(const char* mode_name);
const char* mode_for_composite_op(const std::string& op);

}  // namespace vel::files
