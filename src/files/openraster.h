// OpenRaster (.ora): the whole layer stack in a zip archive, one PNG per layer, so pages
// move to and from other paint programs with their layers.
//
// Saving writes, in this order: "mimetype" (stored, first, "image/openraster"),
// "stack.xml" (each layer's name, position, visibility, opacity and composite operation;
// our blend mode, slot and alpha lock in attributes of the "vel" namespace),
// "data/layerNN.png" (16 bits per channel, so layers come back exactly),
// "mergedimage.png" (the composed page, 8-bit RGBA) and "Thumbnails/thumbnail.png" (the
// composed page within 256 x 256). The archive is written beside the target and renamed
// over it when complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/stack_xml.h"

namespace vel::files {

// One layer as read from a file: its place in the stack and its pixels, RGBA64 packed,
// already placed on the canvas (canvas-sized, transparent where the PNG does not reach).
struct LoadedLayer {
    StackLayer info;
    int slot = 0;             // where it goes: 1..63
    int32_t mode = 0;         // blend code
    const char* mode_name = "Normal";
    uint16_t opacity = 256;   // 0..256
    std::vector<uint16_t> pixels;
};

struct LoadedStack {
    int width = 0;
    int height = 0;
    std::vector<LoadedLayer> layers;  // bottom first
};

// Saves the page's layers 1..63 (the trace layer is not part of the stack). False when
// there is no page, no layer or the file cannot be written (no file is left then).
bool save_openraster(const char* path);

// Reads and checks a whole OpenRaster file into memory. False, with `out` empty, for
// anything unreadable: not a zip, no stack.xml, a missing or undecodable layer PNG, a
// canvas beyond 10000 pixels per side, more than 63 layers, or more memory than the system
// can back.
// `max_side` limits the canvas and every layer picture (at most 10000).
bool read_openraster(const char* path, LoadedStack& out);
bool read_openraster_memory(const uint8_t* bytes, size_t n, LoadedStack& out,
                            int max_side = 10000);

}  // namespace vel::files
