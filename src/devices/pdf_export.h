// PDF documents made from picture files: a list of added files, then one make that turns
// each readable picture into a page (the picture at 96 dots per inch inside a light grey
// border of 20 pixels) and empties the list.
#pragma once

#include <cstdint>

namespace vel::devices {

// Empties the list. Returns 1.
int32_t pdf_reset();
// Adds a picture file to the list: 1 when it is a readable picture, else 0 (not added).
int32_t pdf_add_image(const char* path);
// Makes the document at `path` from the listed pictures (as slides with a box transition
// of 1 second and 4 seconds per page when `slideshow`), deletes the pictures that went
// into it once the document is written, and empties the list. Returns the closing
// reset's result (1) when the document was written; 0 when there was no readable picture
// or the file could not be written (then no file is left and no picture is deleted).
int32_t pdf_make(const char* path, bool slideshow);

// The listed files (for tests).
int32_t pdf_listed();

void reset_pdf();

}  // namespace vel::devices
