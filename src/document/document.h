// The document: the operations on the page that reach into several subsystems. Creating,
// resizing and deleting the page obtain and free every subsystem's planes; creating a
// layer may take memory back from the undo history; selecting a layer or changing its
// options refreshes the texture plane and the history's under planes. The exports call
// these; the subsystems below never do.
#pragma once

#include <cstdint>

namespace vel::files {
struct LoadedStack;
}

namespace vel::document {

// Both return false when a grit array could not be made; the page is made all the same.
bool create_image(void* host_window, int width, int height, int brush_size, int reserved);
bool new_size(void* host_window, int width, int height, int brush_size, int reserved);
void delete_image();

int create_layer(int n, int width, int height);
void set_layer(int n);
void set_layer_options(int n, int visible, int alpha_lock, int opacity_percent, const char* name);

// Replaces the page by a layer stack read from a file: a new page of the stack's size (the
// brush size and host window kept), each layer created page-sized in its slot with its
// pixels and options, the topmost layer current. The stack's pixels are released as they
// are taken. False when a layer cannot be had (the page then holds the layers made so far).
bool load_layer_stack(files::LoadedStack& stack);

// Undo and redo select each entry's layer as set_layer does.
void undo();
void redo();

}  // namespace vel::document
