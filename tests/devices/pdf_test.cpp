// PDF export, checked with pdfinfo (pages and their sizes) and pdftoppm (the rendered
// page at 96 dots per inch: the grey border and the picture's pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devices_test_util.h"
#include "subsystem_reset.h"
#include "velcore.h"

using namespace devices_test;
using vel::imaging::FileType;
using vel::imaging::Picture;

namespace {

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override { VEL_I2PDF_Reset(); }
    void TearDown() override { reset_subsystems(); }
    std::string picture(int w, int h, int seed, FileType type, const char* ext) {
        Picture p = pattern(w, h, seed);
        const std::string path = dir_.path("pic" + std::to_string(seed) + ext);
        EXPECT_TRUE(vel::imaging::write_picture(path.c_str(), type, p.view()));
        return path;
    }
    static bool exists(const std::string& path) { return std::ifstream(path).good(); }
    // Page n rendered at 96 dots per inch.
    Pnm render(const std::string& pdf, int page) {
        const std::string out = dir_.path("render");
        const std::string n = std::to_string(page);
        EXPECT_TRUE(run("pdftoppm -r 96 -f " + n + " -l " + n + " -singlefile " + quoted(pdf) +
                        " " + quoted(out))
                        .ok);
        Pnm pnm;
        EXPECT_TRUE(parse_pnm(run("cat " + quoted(out + ".ppm")).out, pnm));
        return pnm;
    }
    // The image embedded in page n, as pdfimages extracts it.
    Pnm extract_image(const std::string& pdf, int page) {
        const std::string out = dir_.path("image" + std::to_string(page));
        const std::string n = std::to_string(page);
        EXPECT_TRUE(
            run("pdfimages -f " + n + " -l " + n + " " + quoted(pdf) + " " + quoted(out)).ok);
        Pnm pnm;
        EXPECT_TRUE(parse_pnm(run("cat " + quoted(out + "-000.ppm")).out, pnm));
        return pnm;
    }
    TempDir dir_;
};

TEST_F(PdfTest, ThreePicturesMakeThreeBorderedPagesAndTheSourcesGo) {
    const struct {
        int w, h;
        FileType type;
        const char* ext;
    } pics[] = {{24, 16, FileType::Png, ".png"},
                {40, 12, FileType::Bmp, ".bmp"},
                {8, 32, FileType::Tiff, ".tif"}};
    std::vector<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(picture(pics[i].w, pics[i].h, i, pics[i].type, pics[i].ext));
        EXPECT_EQ(VEL_I2PDF_AddImage(paths.back().c_str()), 1);
    }
    const std::string pdf = dir_.path("out.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDF(pdf.c_str()), 1);
    const CommandResult info = run("pdfinfo -f 1 -l 3 " + quoted(pdf) + " | tr -s ' '");
    ASSERT_TRUE(info.ok);
    EXPECT_NE(info.out.find("Pages: 3"), std::string::npos) << info.out;
    for (int i = 0; i < 3; ++i) {
        // 96 dots per inch: a pixel is 0.75 point; the border adds 20 pixels each side.
        char want[96];
        std::snprintf(want, sizeof want, "Page %d size: %g x %g pts", i + 1,
                      (pics[i].w + 40) * 0.75, (pics[i].h + 40) * 0.75);
        EXPECT_NE(info.out.find(want), std::string::npos) << want << "\n" << info.out;
        // The picture is stored without loss: the embedded image is the picture itself.
        const Picture src = pattern(pics[i].w, pics[i].h, i);
        const Pnm embedded = extract_image(pdf, i + 1);
        EXPECT_EQ(embedded.width, pics[i].w);
        EXPECT_EQ(embedded.height, pics[i].h);
        EXPECT_EQ(embedded.rgb, src.pixels) << "page " << i + 1;
        // Rendered at 96 dots per inch, the page is the picture's size plus 20 pixels on
        // each side; the border is the grey away from the picture's edge (the renderer
        // resamples by a hair, 96/72 being inexact), and the picture sits inside it.
        const Pnm page = render(pdf, i + 1);
        ASSERT_EQ(page.width, pics[i].w + 40);
        ASSERT_EQ(page.height, pics[i].h + 40);
        size_t wrong_border = 0, far_off_picture = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                const uint8_t* px = &page.rgb[(size_t(y) * page.width + x) * 3];
                const int sx = x - 20, sy = y - 20;
                const bool inside = sx >= 1 && sy >= 1 && sx < pics[i].w - 1 && sy < pics[i].h - 1;
                const bool border = sx < -1 || sy < -1 || sx > pics[i].w || sy > pics[i].h;
                for (int c = 0; c < 3; ++c) {
                    if (border) wrong_border += px[c] != 196;
                    if (!inside) continue;
                    // Resampling mixes a pixel with its neighbours: it stays within their range.
                    int lo = 255, hi = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int v =
                                src.pixels[(size_t(sy + dy) * pics[i].w + sx + dx) * 3 + c];
                            lo = std::min(lo, v);
                            hi = std::max(hi, v);
                        }
                    far_off_picture += px[c] + 2 < lo || px[c] > hi + 2;
                }
            }
        EXPECT_EQ(wrong_border, 0u) << "page " << i + 1;
        EXPECT_EQ(far_off_picture, 0u) << "page " << i + 1;
    }
    for (const std::string& p : paths) EXPECT_FALSE(exists(p)) << p;
}

TEST_F(PdfTest, NothingToConvertMakesNoFile) {
    const std::string pdf = dir_.path("empty.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDF(pdf.c_str()), 0);
    EXPECT_FALSE(exists(pdf));
    std::ofstream(dir_.path("junk.png")) << "not a picture";
    EXPECT_EQ(VEL_I2PDF_AddImage(dir_.path("junk.png").c_str()), 0);
    EXPECT_EQ(VEL_I2PDF_AddImage(dir_.path("missing.png").c_str()), 0);
    EXPECT_EQ(VEL_I2PDF_AddImage(nullptr), 0);
    EXPECT_EQ(VEL_I2PDF_MakePDF(pdf.c_str()), 0);
    EXPECT_FALSE(exists(pdf));
}

// A document that cannot be written deletes no picture; the list is emptied all the same.
TEST_F(PdfTest, UnwritableDocumentKeepsTheSources) {
    const std::string src = picture(10, 10, 5, FileType::Png, ".png");
    ASSERT_EQ(VEL_I2PDF_AddImage(src.c_str()), 1);
    EXPECT_EQ(VEL_I2PDF_MakePDF(dir_.path("no/such/dir/x.pdf").c_str()), 0);
    EXPECT_TRUE(exists(src));
    EXPECT_EQ(VEL_I2PDF_MakePDF(dir_.path("later.pdf").c_str()), 0);
}

// A picture that vanished between add and make is left out; the others make the document.
TEST_F(PdfTest, PictureGoneBeforeTheMakeIsLeftOut) {
    const std::string a = picture(10, 10, 1, FileType::Png, ".png");
    const std::string b = picture(12, 10, 2, FileType::Png, ".png");
    ASSERT_EQ(VEL_I2PDF_AddImage(a.c_str()), 1);
    ASSERT_EQ(VEL_I2PDF_AddImage(b.c_str()), 1);
    std::remove(a.c_str());
    const std::string pdf = dir_.path("one.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDF(pdf.c_str()), 1);
    EXPECT_NE(run("pdfinfo " + quoted(pdf) + " | tr -s ' '").out.find("Pages: 1"),
              std::string::npos);
}

TEST_F(PdfTest, SlideShowPagesCarryTransitionsAndOpenFullScreen) {
    for (int i = 0; i < 2; ++i)
        VEL_I2PDF_AddImage(picture(16, 16, i, FileType::Png, ".png").c_str());
    const std::string pdf = dir_.path("slides.pdf");
    EXPECT_EQ(VEL_I2PDF_MakePDFSlideshow(pdf.c_str()), 1);
    const CommandResult info = run("pdfinfo " + quoted(pdf) + " | tr -s ' '");
    EXPECT_NE(info.out.find("Pages: 2"), std::string::npos);
    const std::string bytes = run("cat " + quoted(pdf)).out;
    size_t transitions = 0;
    for (size_t at = bytes.find("/Type /Trans"); at != std::string::npos;
         at = bytes.find("/Type /Trans", at + 1))
        ++transitions;
    EXPECT_EQ(transitions, 2u);
    EXPECT_NE(bytes.find("/S /Box"), std::string::npos);
    EXPECT_NE(bytes.find("/PageMode /FullScreen"), std::string::npos);
}

}  // namespace
