// The document: the operations on the page that reach into several subsystems. Creating,
// resizing and deleting the page obtain and free every subsystem's planes; creating a
// layer may take memory back from the undo history; selecting a layer or changing its
// options refreshes the texture plane and the history's under planes. The exports call
// these; the subsystems below never do.
#pragma once

#include <cstdint>

namespace vel::document {

// Both return false when a grit array could not be made; the page is made all the same.
bool create_image(void* host_window, int width, int height, int brush_size, int reserved);
bool new_size(void* host_window, int width, int height, int brush_size, int reserved);
void delete_image();

int create_layer(int n, int width, int height);
void set_layer(int n);
void set_layer_options(int n, int visible, int alpha_lock, int opacity_percent, const char* name);

// Undo and redo select each entry's layer as set_layer does.
void undo();
void redo();

}  // namespace vel::document
