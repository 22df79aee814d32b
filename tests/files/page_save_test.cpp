// Saving the composed page: row order per format, both colour depths, the 16-bit save read
// back by an independent reader, and failed saves.
#include <cstdio>
#include <cstring>

#include "files/page_save.h"
#include "files_test_util.h"

namespace files_test {
namespace {

using vel::imaging::FileType;
using vel::imaging::Picture;

// The background (slot 1) holds bands of 8 rows: red above, blue below, 8-bit values.
// A half-transparent green layer over the right half of the page's top band.
constexpr int kW = 24, kH = 16;

class PageSaveTest : public FilesTest {
protected:
    void SetUp() override {
        make_page(kW, kH, 2, [](int n, int x, int y, uint16_t* p) {
            if (n == 1) {
                const bool top = y < kH / 2;
                p[0] = top ? 200 << 8 : 10 << 8;
                p[1] = 20 << 8;
                p[2] = top ? 30 << 8 : 220 << 8;
                p[3] = 255 << 8;
            } else {
                const bool on = x >= kW / 2 && y < kH / 2;
                p[0] = 0;
                p[1] = on ? 255 << 8 : 0;
                p[2] = 0;
                p[3] = on ? 128 << 8 : 0;
            }
        });
    }
    // The 8-bit colour the page composes to at (x, y), read with VEL_GetColorAtMerged.
    static uint32_t merged(int x, int y) { return static_cast<uint32_t>(VEL_GetColorAtMerged(x, y)); }
};

TEST_F(PageSaveTest, EveryFormatKeepsTopRowsOnTop) {
    // Red on top and blue below, whatever order the rows were handed in.
    const struct {
        const char* ext;
        bool rgba;
        FileType type;
        int tolerance;
    } cases[] = {{".bmp", false, FileType::Bmp, 0},  {".PNG", false, FileType::Png, 0},
                 {".jpg", false, FileType::Jpeg, 6}, {".png", true, FileType::Png, 0},
                 {".tga", true, FileType::Tga, 0},   {".TIF", true, FileType::Tiff, 0}};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + (c.rgba ? " RGBA32" : " RGB24"));
        const std::string path = dir_.path("page" + std::to_string(i++));
        ASSERT_TRUE(c.rgba ? vel::files::save_page_rgba32(path.c_str(), c.ext, 72)
                           : vel::files::save_page_rgb24(path.c_str(), c.ext, 72));
        ASSERT_EQ(vel::imaging::detect_file_type(path.c_str()), c.type);
        Picture pic;
        ASSERT_TRUE(vel::imaging::read_picture(path.c_str(), pic, 4));
        ASSERT_EQ(pic.width, kW);
        ASSERT_EQ(pic.height, kH);
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{1, kH - 2}, std::pair{kW - 2, 1},
                                   std::pair{kW - 2, kH - 2}}) {
            const uint8_t* p = &pic.pixels[(static_cast<size_t>(y) * kW + x) * 4];
            const uint32_t want = merged(x, y);
            EXPECT_NEAR(p[0], (want >> 16) & 0xFF, c.tolerance) << x << "," << y;
            EXPECT_NEAR(p[1], (want >> 8) & 0xFF, c.tolerance) << x << "," << y;
            EXPECT_NEAR(p[2], want & 0xFF, c.tolerance) << x << "," << y;
        }
        // Independent of the merge: the bottom band is the background's blue.
        const uint8_t* bottom = &pic.pixels[(static_cast<size_t>(kH - 1) * kW) * 4];
        EXPECT_NEAR(bottom[0], 10, c.tolerance);
        EXPECT_NEAR(bottom[2], 220, c.tolerance);
    }
}

TEST_F(PageSaveTest, ExportsAnswerZeroAndRefuseOtherExtensions) {
    const std::string path = dir_.path("x");
    for (const char* ext : {".jpeg", ".tif", ".tga", ".gif", "", "png"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(VEL_SavePageToFileRGB24(path.c_str(), ext, 72), 0);
    }
    for (const char* ext : {".bmp", ".jpg", ".tiff", ".gif"}) {
        SCOPED_TRACE(ext);
        EXPECT_EQ(VEL_SavePageToFileRGB32(path.c_str(), ext, 72), 0);
    }
    EXPECT_TRUE(directory_names(dir_.path("")).empty());
    EXPECT_EQ(VEL_SavePageToFileRGB24(path.c_str(), ".bmp", 96), 0);  // always 0
    EXPECT_EQ(vel::imaging::detect_file_type(path.c_str()), FileType::Bmp);
    EXPECT_EQ(VEL_GetDPIFromFile(path.c_str()), 96);
    // A directory that does not exist: nothing written, nothing left.
    EXPECT_EQ(VEL_SavePageToFileRGB32(dir_.path("none/x.png").c_str(), ".png", 72), 0);
    EXPECT_STRNE(VEL_GetLastErrorDetail(), "");
    EXPECT_EQ(directory_names(dir_.path("")), std::vector<std::string>{"x"});
    VEL_DeleteImage();
    EXPECT_FALSE(vel::files::save_page_rgb24(dir_.path("y").c_str(), ".png", 72));
    EXPECT_EQ(VEL_SavePageToFile16(dir_.path("y").c_str(), ".png", 72), 0);
    EXPECT_EQ(directory_names(dir_.path("")), std::vector<std::string>{"x"});
}

// Runs a command and returns its standard output.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class SixteenBitSaveTest : public FilesTest {};

TEST_F(SixteenBitSaveTest, PngAndTiffHoldTheMergedSixteenBitValues) {
    if (run("command -v /usr/bin/convert").empty()) GTEST_SKIP() << "ImageMagick is not installed";
    // Values whose low bytes are not zero: a save through 8 bits would lose them. One
    // background layer merges to itself.
    const int w = 5, h = 3;
    auto value = [](int x, int y, int c) {
        return static_cast<uint16_t>(0x1234 + 0x0101 * (x + 7 * y) + 0x1111 * c);
    };
    make_page(w, h, 1, [&](int, int x, int y, uint16_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = value(x, y, c);
        p[3] = 65535;
    });
    for (const char* ext : {".png", ".tif"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir_.path(std::string("deep") + ext);
        ASSERT_EQ(VEL_SavePageToFile16(path.c_str(), ext, 300), 1);
        EXPECT_EQ(run("/usr/bin/identify -format '%z' '" + path + "' 2>/dev/null"), "16");
        const std::string raw =
            run("/usr/bin/convert '" + path + "' -depth 16 -endian MSB rgba:- 2>/dev/null");
        ASSERT_EQ(raw.size(), static_cast<size_t>(w * h * 8));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const size_t at = ((static_cast<size_t>(y) * w + x) * 4 + c) * 2;
                    const int got = (static_cast<uint8_t>(raw[at]) << 8) | static_cast<uint8_t>(raw[at + 1]);
                    ASSERT_EQ(got, c == 3 ? 65535 : value(x, y, c)) << x << "," << y << " c" << c;
                }
        EXPECT_EQ(VEL_GetDPIFromFile(path.c_str()), 300);
    }
    EXPECT_EQ(VEL_SavePageToFile16(dir_.path("deep.jpg").c_str(), ".jpg", 72), 0);
    EXPECT_EQ(VEL_SavePageToFile16(dir_.path("deep.bmp").c_str(), ".bmp", 72), 0);
}

}  // namespace
}  // namespace files_test
