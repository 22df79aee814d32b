// PDF documents on libharu. Pictures go in as lossless deflated RGB images; page
// coordinates are points (1/72 inch), so a pixel at d dots per inch measures 72 / d points.
#include <hpdf.h>

#include <cstdio>
#include <iterator>

#include "platform/pdf_maker.h"

namespace vel::platform {

namespace {

// libharu reports errors through this handler as well as through its results; the
// results are what the code below acts on, so the handler only has to return.
void ignore_error(HPDF_STATUS, HPDF_STATUS, void*) {}

HPDF_Doc doc_of(void* p) {
    return static_cast<HPDF_Doc>(p);
}

HPDF_TransitionStyle transition_style(int32_t t) {
    static constexpr HPDF_TransitionStyle kStyles[] = {
        HPDF_TS_WIPE_RIGHT,
        HPDF_TS_WIPE_UP,
        HPDF_TS_WIPE_LEFT,
        HPDF_TS_WIPE_DOWN,
        HPDF_TS_BARN_DOORS_HORIZONTAL_OUT,
        HPDF_TS_BARN_DOORS_HORIZONTAL_IN,
        HPDF_TS_BARN_DOORS_VERTICAL_OUT,
        HPDF_TS_BARN_DOORS_VERTICAL_IN,
        HPDF_TS_BOX_OUT,
        HPDF_TS_BOX_IN,
        HPDF_TS_BLINDS_HORIZONTAL,
        HPDF_TS_BLINDS_VERTICAL,
        HPDF_TS_DISSOLVE,
        HPDF_TS_GLITTER_RIGHT,
        HPDF_TS_GLITTER_DOWN,
        HPDF_TS_GLITTER_TOP_LEFT_TO_BOTTOM_RIGHT,
        HPDF_TS_REPLACE,
    };
    static_assert(std::size(kStyles) == size_t(PdfTransition::Count));
    if (t < 0 || t >= int32_t(PdfTransition::Count)) return HPDF_TS_REPLACE;
    return kStyles[t];
}

}  // namespace

PdfDocument::PdfDocument() {
    HPDF_Doc doc = HPDF_New(ignore_error, nullptr);
    if (doc && HPDF_SetCompressionMode(doc, HPDF_COMP_ALL) != HPDF_OK) {
        HPDF_Free(doc);
        doc = nullptr;
    }
    if (doc) HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, "velcore");
    doc_ = doc;
}

PdfDocument::~PdfDocument() {
    if (doc_) HPDF_Free(doc_of(doc_));
}

bool PdfDocument::add_page(const uint8_t* rgb, int width, int height, const PdfPageStyle& s) {
    if (!doc_ || !rgb || width <= 0 || height <= 0 || s.dpi <= 0) return false;
    if (s.border_left < 0 || s.border_top < 0 || s.border_right < 0 || s.border_bottom < 0)
        return false;
    const double unit = 72.0 / s.dpi;  // points per pixel
    const double page_w = (double(width) + s.border_left + s.border_right) * unit;
    const double page_h = (double(height) + s.border_top + s.border_bottom) * unit;
    // The largest page the format allows is 14400 points a side.
    if (page_w < 3.0 || page_h < 3.0 || page_w > 14400.0 || page_h > 14400.0) return false;
    HPDF_Doc doc = doc_of(doc_);
    HPDF_ResetError(doc);
    HPDF_Image image = HPDF_LoadRawImageFromMem(doc, rgb, HPDF_UINT(width), HPDF_UINT(height),
                                                HPDF_CS_DEVICE_RGB, 8);
    if (!image) return false;
    HPDF_Page page = HPDF_AddPage(doc);
    if (!page) return false;
    bool ok = HPDF_Page_SetWidth(page, HPDF_REAL(page_w)) == HPDF_OK &&
              HPDF_Page_SetHeight(page, HPDF_REAL(page_h)) == HPDF_OK;
    ok = ok && HPDF_Page_SetRGBFill(page, s.border_rgb[0] / 255.0f, s.border_rgb[1] / 255.0f,
                                    s.border_rgb[2] / 255.0f) == HPDF_OK;
    ok = ok && HPDF_Page_Rectangle(page, 0, 0, HPDF_REAL(page_w), HPDF_REAL(page_h)) == HPDF_OK;
    ok = ok && HPDF_Page_Fill(page) == HPDF_OK;
    // The page's origin is its bottom left corner.
    ok = ok && HPDF_Page_DrawImage(page, image, HPDF_REAL(s.border_left * unit),
                                   HPDF_REAL(s.border_bottom * unit), HPDF_REAL(width * unit),
                                   HPDF_REAL(height * unit)) == HPDF_OK;
    if (ok && s.slide) {
        ok = HPDF_Page_SetSlideShow(page, transition_style(s.transition),
                                    HPDF_REAL(s.display_seconds),
                                    HPDF_REAL(s.transition_seconds)) == HPDF_OK;
        slides_ = true;
    }
    if (ok) ++pages_;
    return ok;
}

bool PdfDocument::save(const char* path) {
    if (!doc_ || pages_ == 0 || !path || !*path) return false;
    HPDF_Doc doc = doc_of(doc_);
    if (slides_ && HPDF_SetPageMode(doc, HPDF_PAGE_MODE_FULL_SCREEN) != HPDF_OK) return false;
    if (HPDF_SaveToFile(doc, path) == HPDF_OK) return true;
    std::remove(path);
    return false;
}

}  // namespace vel::platform
