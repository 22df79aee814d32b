// Scanner acquisition, movie export and PDF export.
#include "devices/movie.h"
#include "devices/pdf_export.h"
#include "devices/scan.h"
#include "engine/error_detail.h"
#include "engine/frame.h"
#include "velcore.h"

using namespace vel;
using vel::frame::guard;
using vel::frame::shield;

extern "C" {

// The bool from scanner_available becomes a uint8_t 1 or 0.
uint8_t VEL_IsTwain(void) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(uint8_t{0}, [] { return uint8_t(devices::scanner_available() ? 1 : 0); });
}

// When no scanner is selected, frame::refuse records a reason and the result is 0.
uint8_t VEL_TwainSelectSource(void) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(uint8_t{0}, []() -> uint8_t {
        if (devices::select_scanner()) return 1;
        frame::refuse("no scanner device to select");
        return 0;
    });
}

// Opens no DetailScope, unlike most entries in this file, and forwards the name unchecked.
void VEL_SetScanDevice(const char* deviceName) {
    shield([&] { devices::set_scan_device(deviceName); });
}

// Acquires into the new RGBA buffer under frame::guard. A failed acquisition records a reason and
// returns 0.
uint8_t VEL_TwainAcquire(void) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return guard("TwainAcquire Excpt", uint8_t{0}, []() -> uint8_t {
        if (devices::acquire_into_new_rgba()) return 1;
        frame::refuse("no picture acquired from a scanner");
        return 0;
    });
}

// A writer value of 0 means failure. The message names the path, or "(no path)" for null, along
// with the frame period.
int32_t VEL_CreateAVI(const char* fileName, int32_t period) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(0, [&] {
        const int32_t writer = devices::create_movie(fileName, period);
        if (!writer)
            frame::refuse("movie file %s cannot be created (frame period %d ms)",
                          fileName ? fileName : "(no path)", period);
        return writer;
    });
}

// write_movie_frame runs only when a movie is open. Otherwise 0 is returned with a reason.
int32_t VEL_WriteAVI(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(0, [&] {
        if (!devices::movie_open()) {
            frame::refuse("there is no movie to write to");
            return 0;
        }
        const int32_t loaded = devices::write_movie_frame(fileName);
        if (!loaded) frame::refuse("bitmap %s cannot be loaded", fileName ? fileName : "(no path)");
        return loaded;
    });
}

// Always returns 0, whatever close_movie does.
int32_t VEL_CloseAVI(void) {
    shield([] { devices::close_movie(); });
    return 0;
}

// The codec result becomes 1 or 0.
int32_t VEL_SetMovieCodec(int32_t codec, int32_t quality) {
    return shield(0, [&] { return devices::set_movie_codec(codec, quality) ? 1 : 0; });
}

// Returns pdf_reset's int directly.
int32_t VEL_I2PDF_Reset(void) {
    return shield(0, [] { return devices::pdf_reset(); });
}

// A zero from pdf_add_image records a reason naming the file.
int32_t VEL_I2PDF_AddImage(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(0, [&] {
        const int32_t added = devices::pdf_add_image(fileName);
        if (!added)
            frame::refuse("%s is not a readable picture", fileName ? fileName : "(no path)");
        return added;
    });
}

// The two PDF entries differ only in the second argument to devices::pdf_make: false here, true
// for the slideshow.
int32_t VEL_I2PDF_MakePDF(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(0, [&] {
        const int32_t made = devices::pdf_make(fileName, false);
        if (!made) frame::refuse("PDF %s not made", fileName ? fileName : "(no path)");
        return made;
    });
}

int32_t VEL_I2PDF_MakePDFSlideshow(const char* fileName) {
    const frame::DetailScope detail_scope(frame::Family::Devices);
    return shield(0, [&] {
        const int32_t made = devices::pdf_make(fileName, true);
        if (!made) frame::refuse("PDF %s not made", fileName ? fileName : "(no path)");
        return made;
    });
}

}  // extern "C"
