#include "devices/pdf_export.h"

#include <cstdio>
#include <string>
#include <vector>

#include "imaging/picture_io.h"
#include "platform/pdf_maker.h"

namespace vel::devices {

namespace {

// What a make passes to the document, as the host program sets it on every make.
constexpr int kDpi = 96;
constexpr int kBorder = 20;
constexpr uint8_t kBorderGrey = 196;
constexpr bool kDeleteSources = true;
// Slide show: box-in transition, 1 second long, each page shown 4 seconds.
constexpr int kSlideTransition = int(platform::PdfTransition::BoxIn);
constexpr double kSlideTransitionSeconds = 1.0;
constexpr double kSlideDisplaySeconds = 4.0;

std::vector<std::string>& listed() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

int32_t pdf_reset() {
    listed().clear();
    return 1;
}

int32_t pdf_add_image(const char* path) {
    if (!path || !*path) return 0;
    int w = 0, h = 0;
    if (!imaging::picture_info(path, &w, &h, nullptr, nullptr, nullptr) || w <= 0 || h <= 0)
        return 0;
    listed().emplace_back(path);
    return 1;
}

int32_t pdf_make(const char* path, bool slideshow) {
    platform::PdfPageStyle style;
    style.dpi = kDpi;
    style.border_left = style.border_top = style.border_right = style.border_bottom = kBorder;
    style.border_rgb[0] = style.border_rgb[1] = style.border_rgb[2] = kBorderGrey;
    style.slide = slideshow;
    style.transition = kSlideTransition;
    style.transition_seconds = kSlideTransitionSeconds;
    style.display_seconds = kSlideDisplaySeconds;

    bool written = false;
    std::vector<std::string> converted;
    if (path && *path) {
        platform::PdfDocument doc;
        for (const std::string& file : listed()) {
            imaging::Picture pic;
            // A picture that can no longer be read is left out (and left alone).
            if (!imaging::read_picture(file.c_str(), pic, 3)) continue;
            if (doc.add_page(pic.pixels.data(), pic.width, pic.height, style))
                converted.push_back(file);
        }
        written = doc.pages() > 0 && doc.save(path);
    }
    if (written && kDeleteSources)
        for (const std::string& file : converted) std::remove(file.c_str());
    const int32_t reset_result = pdf_reset();
    return written ? reset_result : 0;
}

int32_t pdf_listed() {
    return int32_t(listed().size());
}

void reset_pdf() {
    listed().clear();
}

}  // namespace vel::devices
