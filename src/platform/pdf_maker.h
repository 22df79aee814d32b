// PDF documents of one picture per page. Each page is the picture at a given resolution
// surrounded by a border of one colour; a slide-show page also carries a page transition
// and a display time, and a document with slide-show pages opens full screen.
#pragma once

#include <cstdint>

namespace vel::platform {

// Page transitions, in the numbering hosts use for them.
enum class PdfTransition : int32_t {
    WipeRight = 0,
    WipeUp,
    WipeLeft,
    WipeDown,
    BarnDoorsHorizontalOut,
    BarnDoorsHorizontalIn,
    BarnDoorsVerticalOut,
    BarnDoorsVerticalIn,
    BoxOut,
    BoxIn,
    BlindsHorizontal,
    BlindsVertical,
    Dissolve,
    GlitterRight,
    GlitterDown,
    GlitterDiagonal,
    Replace,
    Count
};

struct PdfPageStyle {
    int32_t dpi = 96;
    int32_t border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;  // pixels
    uint8_t border_rgb[3] = {255, 255, 255};
    bool slide = false;
    int32_t transition = 0;  // a PdfTransition value
    double transition_seconds = 1.0;
    double display_seconds = 4.0;
};

class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Adds a page showing packed R, G, B rows of width x height pixels. The page measures
    // the picture plus its borders at the style's resolution. False when the document
    // could not take the page.
    bool add_page(const uint8_t* rgb, int width, int height, const PdfPageStyle& style);
    int pages() const { return pages_; }
    // Writes the document. False when it has no page or the file cannot be written; a
    // partly written file is removed.
    bool save(const char* path);

private:
    void* doc_ = nullptr;
    int pages_ = 0;
    bool slides_ = false;
};

}  // namespace vel::platform
