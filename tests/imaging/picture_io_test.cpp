/*
 * Tests the picture library on files made by another tool, on headers built byte by byte, and on
 * its own output read back through memory buffers and temporary files. Most tests decode into a
 * Picture of 3 or 4 bytes per pixel and compare each pixel with a known pattern from the test
 * helpers, either exactly or within a stated tolerance. Other groups cover resolution units and
 * dpi snapping, one-shot and row-by-row writers, extension mapping, and checks by outside
 * command-line tools when they are installed. Tests share no state: each one that writes files
 * makes its own TempDir.
 */
#include "imaging/picture_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/line_writer.h"
#include "imaging/metafile.h"
#include "imaging/quantise.h"
#include "imaging_test_util.h"

namespace {

using namespace vel::imaging;
using namespace vel::imaging::testing;

// ---- Fixtures made by an independent tool (tests/data/imaging/make_fixtures.sh) ----

struct PatternCase {
    const char* file;
    bool alpha;     // the file keeps the pattern's alpha
    // Largest allowed difference of any colour channel over the whole picture; alpha is always
    // compared exactly.
    int tolerance;  // 0 for lossless formats
};

// Each file holds the same 16 x 8 pattern in a different container or sample layout; decoding to
// RGBA must give the pattern's colours, and its alpha where the file stores one.
TEST(PictureFixtures, PatternFilesDecodeToThePattern) {
    const PatternCase cases[] = {
        {"rgba8.png", true, 0},
        {"rgb8.png", false, 0},
        {"rgba16.png", true, 0},
        {"interlaced.png", false, 0},
        {"rgba150.tif", true, 0},
        {"rgbcm.tif", false, 0},
        {"rgb16.tif", false, 0},
        {"tiled.tif", false, 0},
        {"rgb96.bmp", false, 0},
        {"rgba32.bmp", true, 0},
        {"rgba200.psd", true, 0},
        {"rgb16.psd", false, 0},
        {"rgba.tga", true, 0},
        {"rle24.tga", false, 0},
        {"rgb24.pcx", false, 0},
        {"rgb300.jpg", false, 12},
        {"progressive.jpg", false, 12},
        {"cmyk.jpg", false, 24},
        // TIFF sample layouts: 12 bits (one plane, separate planes), floating point, and
        // associated alpha. Premultiplied 8-bit storage rounds colour x alpha, which costs
        // up to 255 / (2 x 45) = 2.8 after division at the pattern's lowest alpha, 45.
        {"rgb12.tif", false, 0},
        {"rgba12planar.tif", true, 0},
        {"float32.tif", true, 0},
        {"assoc8.tif", true, 3},
        {"assoc16.tif", true, 0},
    };
    // SCOPED_TRACE labels every failure below with the file name, so one failing format is easy to
    // find among the cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Picture rgba;
        // picture_error() is streamed only on failure, to show why the decoder rejected the file.
        ASSERT_TRUE(read_picture(fixture(c.file).c_str(), rgba, 4)) << picture_error();
        ASSERT_EQ(rgba.width, 16);
        ASSERT_EQ(rgba.height, 8);
        ASSERT_EQ(rgba.bpp, 4);
        // Keeps the largest colour error seen, so lossy files are judged once, after the loop,
        // against their tolerance.
        int worst = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = &rgba.pixels[(y * 16 + x) * 4];
                const Rgba want = pattern_pixel(x, y);
                worst = std::max({worst, std::abs(p[0] - want.r), std::abs(p[1] - want.g),
                                  std::abs(p[2] - want.b)});
                // Files without alpha must come back fully opaque, not as zero alpha.
                EXPECT_EQ(p[3], c.alpha ? want.a : 255) << x << "," << y;
            }
        // For example, assoc8.tif may differ by up to 3 per channel, while every lossless layout
        // must match exactly.
        EXPECT_LE(worst, c.tolerance);
        // The RGB reader gives the same colours.
        Picture rgb;
        // The same file is decoded again with 3 bytes per pixel; its colours must equal the first
        // three bytes of each RGBA pixel, so dropping alpha does not change colour.
        ASSERT_TRUE(read_picture(fixture(c.file).c_str(), rgb, 3));
        ASSERT_EQ(rgb.bpp, 3);
        for (int i = 0; i < 16 * 8; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb.pixels[i * 3 + k], rgba.pixels[i * 4 + k]);
    }
}

// Indexed, run-length, plane-split and animated files all hold the 8 x 4 palette pattern and must
// map each index to its exact colour with full alpha.
TEST(PictureFixtures, PaletteFilesDecodeToThePalettePattern) {
    for (const char* file : {"palette.png", "palette8.bmp", "rle8.bmp", "palette.gif",
                             "interlaced.gif", "animated.gif", "palette8.pcx", "core24.bmp",
                             "colormap.tga", "indexed.psd", "planes2.pcx"}) {
        SCOPED_TRACE(file);
        Picture pic;
        ASSERT_TRUE(read_picture(fixture(file).c_str(), pic, 4)) << picture_error();
        ASSERT_EQ(pic.width, 8);
        ASSERT_EQ(pic.height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t* p = &pic.pixels[(y * 8 + x) * 4];
                // For animated.gif only the first frame is compared, because a single-picture read
                // returns that frame.
                const Rgba want = palette_pixel(x, y);  // first frame of the animation
                EXPECT_EQ(p[0], want.r);
                EXPECT_EQ(p[1], want.g);
                EXPECT_EQ(p[2], want.b);
                EXPECT_EQ(p[3], 255);
            }
    }
}

// One-bit files hold a 9 x 5 picture where (x + 2y) % 3 == 0 is white; a width of 9 needs a padded
// second byte in each row.
TEST(PictureFixtures, TwoLevelFilesDecodeToBlackAndWhite) {
    for (const char* file : {"bilevel.bmp", "bilevel.psd"}) {
        SCOPED_TRACE(file);
        Picture pic;
        ASSERT_TRUE(read_picture(fixture(file).c_str(), pic, 3)) << picture_error();
        ASSERT_EQ(pic.width, 9);
        ASSERT_EQ(pic.height, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(pic.pixels[(y * 9 + x) * 3 + c], (x + 2 * y) % 3 == 0 ? 255 : 0)
                        << x << "," << y;
    }
}

// Three grey files made from the same source are compared with each other rather than with a fixed
// table.
TEST(PictureFixtures, GreyFilesAgree) {
    Picture png, psd, jpg;
    ASSERT_TRUE(read_picture(fixture("grey.png").c_str(), png, 3));
    ASSERT_TRUE(read_picture(fixture("grey.psd").c_str(), psd, 3));
    ASSERT_TRUE(read_picture(fixture("grey.jpg").c_str(), jpg, 3));
    // The tool that made them writes its grey conversion to PNG and PSD differently by
    // one step at most (its own readers show the same), and JPEG adds its loss.
    for (size_t i = 0; i < png.pixels.size(); i += 3) {
        // A grey source must give R = G = B in the PSD and JPEG decodes.
        for (const Picture* p : {&psd, &jpg}) {
            EXPECT_EQ(p->pixels[i], p->pixels[i + 1]);
            EXPECT_EQ(p->pixels[i], p->pixels[i + 2]);
        }
        // The PNG is the reference: the PSD may differ by 1 and the lossy JPEG by 6.
        EXPECT_NEAR(psd.pixels[i], png.pixels[i], 1);
        EXPECT_NEAR(jpg.pixels[i], png.pixels[i], 6);
    }
}

TEST(PictureFixtures, GreyFileGivesEqualChannels) {
    Picture pic;
    ASSERT_TRUE(read_picture(fixture("grey.png").c_str(), pic, 3));
    // Grey must come back as three equal channels.
    for (size_t i = 0; i < pic.pixels.size(); i += 3) {
        EXPECT_EQ(pic.pixels[i], pic.pixels[i + 1]);
        EXPECT_EQ(pic.pixels[i], pic.pixels[i + 2]);
    }
    // Brightness follows the pattern's red ramp along the first row (blue falls).
    EXPECT_NE(pic.pixels[0], pic.pixels[15 * 3]);
}

// Grey plus unassociated alpha: the grey must not be scaled by alpha.
TEST(PictureFixtures, GreyWithUnassociatedAlphaKeepsItsGrey) {
    for (const char* file : {"greya8.tif", "greya16.tif"}) {
        SCOPED_TRACE(file);
        Picture pic;
        ASSERT_TRUE(read_picture(fixture(file).c_str(), pic, 4)) << picture_error();
        ASSERT_EQ(pic.width, 16);
        ASSERT_EQ(pic.height, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = &pic.pixels[(y * 16 + x) * 4];
                // Grey runs 17 x 0 = 0 to 17 x 15 = 255 along each row.
                for (int c = 0; c < 3; ++c) EXPECT_EQ(p[c], 17 * x) << x << "," << y;
                // Alpha falls by 30 per row, from 255 at y = 0 to 45 at y = 7.
                EXPECT_EQ(p[3], 255 - 30 * y) << x << "," << y;
            }
    }
}

// The Lab file and the same colour manager's own conversion of it to sRGB (make_fixtures.sh).
TEST(PictureFixtures, LabTiffAgreesWithAColourManager) {
    Picture lab, reference;
    ASSERT_TRUE(read_picture(fixture("lab8.tif").c_str(), lab, 3)) << picture_error();
    ASSERT_TRUE(read_picture(fixture("lab8-srgb.tif").c_str(), reference, 3)) << picture_error();
    ASSERT_EQ(lab.width, 16);
    ASSERT_EQ(lab.height, 8);
    // Both must decode to the same size before the bytes are compared one by one.
    ASSERT_EQ(lab.pixels.size(), reference.pixels.size());
    // Each byte of the Lab conversion may differ from the reference by 1.
    for (size_t i = 0; i < lab.pixels.size(); ++i)
        EXPECT_NEAR(lab.pixels[i], reference.pixels[i], 1) << "byte " << i;
}

// Image blocks without a delay between them make one picture (make_fixtures.sh): the
// palette pattern, then a 4 x 4 block at (4, 0) whose top half is (10, 20, 30) and whose
// bottom half is transparent, held for 0.2 s; a grey block after it is the next frame.
TEST(PictureFixtures, GifBlocksUpToTheFirstDelayMakeThePicture) {
    // Runs the same layout twice: without disposal the second block is drawn over the palette
    // pattern, with disposal the first block is cleared before it.
    for (bool disposed : {false, true}) {
        const char* file = disposed ? "blocks-dispose.gif" : "blocks.gif";
        SCOPED_TRACE(file);
        Picture pic;
        ASSERT_TRUE(read_picture(fixture(file).c_str(), pic, 4)) << picture_error();
        ASSERT_EQ(pic.width, 8);
        ASSERT_EQ(pic.height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                Rgba want = palette_pixel(x, y);
                // The top two rows of the 4 x 4 block at x = 4 to 7 are opaque (10, 20, 30) in
                // both files.
                if (x >= 4 && y < 2) {
                    want = {10, 20, 30, 255};
                } else if (disposed) {
                    want = {0, 0, 0, 0};  // the first block went back to the background
                }
                const uint8_t* p = &pic.pixels[(y * 8 + x) * 4];
                // Alpha is always checked; colour only where alpha is non-zero, because the colour
                // under a fully transparent pixel is not part of the expected picture.
                EXPECT_EQ(p[3], want.a) << x << "," << y;
                if (want.a) {
                    EXPECT_EQ(p[0], want.r) << x << "," << y;
                    EXPECT_EQ(p[1], want.g) << x << "," << y;
                    EXPECT_EQ(p[2], want.b) << x << "," << y;
                }
            }
    }
}

// Checks content sniffing, the size reported by picture_info without a full decode, and the dpi
// from the file's resolution record.
TEST(PictureFixtures, TypeSizeAndDotsPerInch) {
    struct Case {
        const char* file;
        FileType type;
        int w, h, dpi;
    };
    // rgb120.jpg reports 72 because 120 is not near a value that snap_dpi keeps (see the snap
    // table below), and rgbcm.tif's stored resolution comes out as 300.
    const Case cases[] = {
        {"rgb300.jpg", FileType::Jpeg, 16, 8, 300}, {"rgb72.jpg", FileType::Jpeg, 16, 8, 72},
        {"rgb120.jpg", FileType::Jpeg, 16, 8, 72},  {"rgba150.tif", FileType::Tiff, 16, 8, 150},
        {"rgbcm.tif", FileType::Tiff, 16, 8, 300},  {"rgb96.bmp", FileType::Bmp, 16, 8, 96},
        {"rgba200.psd", FileType::Psd, 16, 8, 200}, {"rgba8.png", FileType::Png, 16, 8, 72},
        {"palette.gif", FileType::Gif, 8, 4, 72},   {"rgba.tga", FileType::Tga, 16, 8, 72},
        {"rgb24.pcx", FileType::Pcx, 16, 8, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = fixture(c.file);
        EXPECT_EQ(detect_file_type(path.c_str()), c.type);
        int w = 0, h = 0;
        // Null pointers for the resolution outputs must be allowed when only the size is wanted.
        ASSERT_TRUE(picture_info(path.c_str(), &w, &h, nullptr, nullptr, nullptr));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // Formats with no resolution record (GIF, TGA and PCX here), and this PNG, report 72.
        EXPECT_EQ(file_dpi(path.c_str()), c.dpi);
    }
    // A file that cannot be opened gives the default 72 rather than an error value.
    EXPECT_EQ(file_dpi("/nonexistent/file.png"), 72);
}

// ---- Layouts no fixture tool writes, built byte by byte ----

TEST(PictureLayouts, OneBitPcx) {
    // A 128-byte PCX header, all zero except the fields set below.
    std::vector<uint8_t> f(128, 0);
    // Header bytes 0 to 2: marker, version 5, and encoding 1 (run-length).
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = 1;
    f[3] = 1;   // bits per pixel
    // The bounds are inclusive, so x max 8 and y max 4 mean 9 x 5 pixels.
    f[8] = 8;   // x max
    f[10] = 4;  // y max
    f[65] = 1;  // planes
    // 9 one-bit pixels take 2 bytes per row; the spare 7 bits are padding.
    f[66] = 2;  // bytes per line
    for (int y = 0; y < 5; ++y) {
        uint8_t row[2] = {0, 0};
        for (int x = 0; x < 9; ++x)
            if ((x + 2 * y) % 3 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        for (uint8_t b : row) {
            // In PCX run-length coding a byte with its top two bits set is a count, so such a
            // literal is written as a run of one, 0xC1, followed by the byte.
            if ((b & 0xC0) == 0xC0) f.push_back(0xC1);  // a byte that looks like a run
            f.push_back(b);
        }
    }
    // The sniffer must recognise PCX from the header bytes alone.
    EXPECT_EQ(detect_file_type_memory(f.data(), f.size()), FileType::Pcx);
    Picture pic;
    // The one-bit plane is expanded to 3-byte pixels: set bits become 255 and clear bits 0.
    ASSERT_TRUE(read_picture_memory(f.data(), f.size(), pic, 3)) << picture_error();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(pic.pixels[(y * 9 + x) * 3], (x + 2 * y) % 3 == 0 ? 255 : 0) << x << "," << y;
}

// TGA's image descriptor byte decides row order, column order and alpha bits; each case builds a 3
// x 2 picture and checks the order and values the reader produces.
TEST(PictureLayouts, TgaOriginsDepthsAndEmptyAlpha) {
    // Builds an 18-byte header: image type at byte 2, width and height little-endian at 12 and 14,
    // bits per pixel at 16, descriptor at 17.
    auto header = [](int type, int bits, int desc) {
        std::vector<uint8_t> h(18, 0);
        h[2] = static_cast<uint8_t>(type);
        h[12] = 3;  // 3 x 2
        h[14] = 2;
        h[16] = static_cast<uint8_t>(bits);
        h[17] = static_cast<uint8_t>(desc);
        return h;
    };
    // Bottom-left origin, 24 bits: the first stored row is the bottom one.
    std::vector<uint8_t> t = header(2, 24, 0);
    // Stored as BGR triples, bottom row first: 1 to 9 is the bottom row and 10 to 18 the top row.
    const uint8_t bottom_then_top[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                       10, 11, 12, 13, 14, 15, 16, 17, 18};
    t.insert(t.end(), bottom_then_top, bottom_then_top + 18);
    Picture pic;
    ASSERT_TRUE(read_picture_memory(t.data(), t.size(), pic, 3)) << picture_error();
    // Top row first and swapped to RGB: stored (10, 11, 12) becomes (12, 11, 10).
    const uint8_t want[] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7};
    EXPECT_EQ(0, std::memcmp(pic.pixels.data(), want, 18));
    // Right-to-left, top origin, 16 bits (5-5-5): pure red, green, blue, white, black, grey.
    t = header(2, 16, 0x30);
    for (uint16_t v : {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x4210}) {
        t.push_back(static_cast<uint8_t>(v));
        t.push_back(static_cast<uint8_t>(v >> 8));
    }
    ASSERT_TRUE(read_picture_memory(t.data(), t.size(), pic, 3));
    // Each row is reversed: stored red, green, blue reads as blue, green, red; the grey's 5-bit
    // value 16 of 31 widens to 132.
    const uint8_t want16[] = {0,   0,   255, 0, 255, 0, 255, 0,   0,
                              132, 132, 132, 0, 0,   0, 255, 255, 255};
    EXPECT_EQ(0, std::memcmp(pic.pixels.data(), want16, 18));
    // 32 bits whose alpha bytes are all zero: written by a tool that ignores alpha.
    t = header(2, 32, 0x28);
    for (int i = 0; i < 6; ++i) t.insert(t.end(), {10, 20, 30, 0});
    ASSERT_TRUE(read_picture_memory(t.data(), t.size(), pic, 4));
    // When every alpha byte is zero the alpha is ignored and the pixels come back opaque, not
    // invisible.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pic.pixels[i * 4 + 3], 255);
    // Byte 21 is the alpha of the first pixel, after the 18-byte header and its three colour
    // bytes.
    t[18 + 3] = 7;  // one real alpha value: alpha is kept
    ASSERT_TRUE(read_picture_memory(t.data(), t.size(), pic, 4));
    // With one non-zero alpha the stored values are all kept, including the zeros.
    EXPECT_EQ(pic.pixels[3], 7);
    EXPECT_EQ(pic.pixels[7], 0);
}

// ---- Resolution arithmetic ----

TEST(PictureResolution, ConversionAndSnapping) {
    // 3780 pixels per metre is just above 96 dots per inch and truncates to 96.
    EXPECT_EQ(resolution_to_dpi(FileType::Bmp, 3780, 2), 96);
    // Conversions truncate: 118 x 2.54 = 299.72 gives 299, not 300.
    EXPECT_EQ(resolution_to_dpi(FileType::Bmp, 118, 1), 299);
    EXPECT_EQ(resolution_to_dpi(FileType::Jpeg, 300, 1), 300);
    // JPEG unit 2 is dots per centimetre, so it follows the same 2.54 arithmetic.
    EXPECT_EQ(resolution_to_dpi(FileType::Jpeg, 118, 2), 299);
    // 11811 per metre x 0.0254 = 299.9994, also truncated to 299.
    EXPECT_EQ(resolution_to_dpi(FileType::Png, 11811, 1), 299);
    // Unit 0 carries no physical size, so the default 72 is returned.
    EXPECT_EQ(resolution_to_dpi(FileType::Png, 11811, 0), 72);
    EXPECT_EQ(resolution_to_dpi(FileType::Tiff, 150, 2), 150);
    // 59 x 2.54 = 149.86 truncates to 149.
    EXPECT_EQ(resolution_to_dpi(FileType::Psd, 59, 3), 149);
    // GIF has no resolution record, so any value gives 72.
    EXPECT_EQ(resolution_to_dpi(FileType::Gif, 300, 1), 72);
    // Pairs of raw dpi and snapped result: values within 1 of 96, 150, 200, 300, 450 or 600 snap
    // to it; anything else, including 120, zero and negatives, becomes 72.
    const int snaps[][2] = {{94, 72},   {95, 96},   {97, 96},   {98, 72},   {149, 150},
                            {151, 150}, {199, 200}, {301, 300}, {449, 450}, {601, 600},
                            {602, 72},  {120, 72},  {0, 72},    {-5, 72}};
    for (const auto& s : snaps) EXPECT_EQ(snap_dpi(s[0]), s[1]) << s[0];
    // BMP stores pixels per metre, so 96 dpi is 96 x 39.3700787 inches per metre.
    EXPECT_DOUBLE_EQ(resolution_for_dpi(FileType::Bmp, 96).x, 96 * 39.3700787);
    EXPECT_EQ(resolution_for_dpi(FileType::Png, 96).unit, 1);
    EXPECT_EQ(resolution_for_dpi(FileType::Jpeg, 300).unit, 1);
    EXPECT_EQ(resolution_for_dpi(FileType::Tiff, 300).unit, 2);
}

// Writes each resolution record into a file and reads the raw value, unit and dpi back, so the
// writer and reader must agree on units.
TEST(PictureResolution, WrittenRecordsReadBack) {
    Picture pic = make_test_picture(21, 13, 3);
    struct Case {
        FileType type;
        Resolution res;
        double want_x;
        int want_unit, want_dpi;
    };
    // The BMP case passes unit 0 and still reads back as unit 2, 3780 per metre, 96 dpi after
    // truncation and snapping.
    const Case cases[] = {
        {FileType::Bmp, {3780, 3780, 0}, 3780, 2, 96},
        {FileType::Png, resolution_for_dpi(FileType::Png, 300), 11811, 1, 300},
        {FileType::Jpeg, resolution_for_dpi(FileType::Jpeg, 300), 300, 1, 300},
        {FileType::Jpeg, resolution_for_dpi(FileType::Jpeg, 72), 72, 1, 72},
        {FileType::Tiff, resolution_for_dpi(FileType::Tiff, 150), 150, 2, 150},
        {FileType::Psd, {450, 450, 2}, 450, 2, 450},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(file_type_name(c.type));
        WriteOptions opt;
        opt.has_resolution = true;
        opt.resolution = c.res;
        const std::string path = dir.path("res");
        ASSERT_TRUE(write_picture(path.c_str(), c.type, pic.view(), opt)) << picture_error();
        double x = 0, y = 0;
        int unit = -1;
        // Only the resolution outputs are asked for; size pointers may be null.
        ASSERT_TRUE(picture_info(path.c_str(), nullptr, nullptr, &x, &y, &unit));
        EXPECT_DOUBLE_EQ(x, c.want_x);
        EXPECT_DOUBLE_EQ(y, c.want_x);
        EXPECT_EQ(unit, c.want_unit);
        // file_dpi applies conversion and snapping, so 11811 per metre reports 300 here even
        // though it truncates to 299 before snapping.
        EXPECT_EQ(file_dpi(path.c_str()), c.want_dpi);
    }
}

// Writes a 420 x 400 picture in three formats and asks only header questions about each file.
TEST(PictureResolution, HeaderQuestionsOnFilesLargerThanTheirHeaders) {
    // A TIFF keeps its directory after the pixels and a TGA its footer at the end: the
    // header questions must look past the first bytes of large files.
    TempDir dir;
    // 420 x 400 x 4 = 672,000 bytes of raw pixels, with noise, so the written files stay large.
    Picture big = make_test_picture(420, 400, 4);
    WriteOptions opt;
    opt.has_resolution = true;
    opt.resolution = resolution_for_dpi(FileType::Tiff, 600);
    for (FileType t : {FileType::Tiff, FileType::Tga, FileType::Png}) {
        SCOPED_TRACE(file_type_name(t));
        const std::string path = dir.path("big");
        ASSERT_TRUE(write_picture(path.c_str(), t, big.view(), opt));
        std::ifstream f(path, std::ios::binary | std::ios::ate);
        // Checks that the file really is over 300 KiB, so the test covers data lying beyond any
        // small first read.
        ASSERT_GT(static_cast<long>(f.tellg()), 300 * 1024);
        EXPECT_EQ(detect_file_type(path.c_str()), t);
        int w = 0, h = 0;
        ASSERT_TRUE(picture_info(path.c_str(), &w, &h, nullptr, nullptr, nullptr));
        EXPECT_EQ(w, 420);
        EXPECT_EQ(h, 400);
        // The options carry a TIFF-style record at 600 dpi; only the TIFF is expected to report it
        // and the others report 72.
        EXPECT_EQ(file_dpi(path.c_str()), t == FileType::Tiff ? 600 : 72);
    }
}

// ---- Round trips ----

TEST(PictureRoundTrip, LosslessWritersGiveThePixelsBack) {
    struct Case {
        FileType type;
        int bpp;
        bool keeps_alpha;
    };
    // keeps_alpha marks the format and depth pairs whose written file stores alpha; BMP and PCX
    // drop it, and 3-byte input has none.
    const Case cases[] = {
        {FileType::Bmp, 3, false}, {FileType::Bmp, 4, false},  {FileType::Png, 3, false},
        {FileType::Png, 4, true},  {FileType::Tga, 4, true},   {FileType::Tga, 3, false},
        {FileType::Tiff, 4, true}, {FileType::Tiff, 3, false}, {FileType::Psd, 4, true},
        {FileType::Psd, 3, false}, {FileType::Pcx, 3, false},  {FileType::Pcx, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(file_type_name(c.type)) + " bpp " + std::to_string(c.bpp));
        // Odd sizes exercise row padding; the picture has runs and noise for the coders.
        Picture src = make_test_picture(37, 23, c.bpp);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(write_picture_memory(bytes, c.type, src.view())) << picture_error();
        // The written bytes must sniff as the format that was asked for.
        EXPECT_EQ(detect_file_type_memory(bytes.data(), bytes.size()), c.type);
        Picture back;
        ASSERT_TRUE(read_picture_memory(bytes.data(), bytes.size(), back, 4)) << picture_error();
        ASSERT_EQ(back.width, 37);
        ASSERT_EQ(back.height, 23);
        for (int i = 0; i < 37 * 23; ++i) {
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(back.pixels[i * 4 + k], src.pixels[i * c.bpp + k]) << i;
            // Dropped alpha must read back as 255.
            const int want_a = (c.bpp == 4 && c.keeps_alpha) ? src.pixels[i * 4 + 3] : 255;
            ASSERT_EQ(back.pixels[i * 4 + 3], want_a) << i;
        }
    }
}

// Writes a smooth picture as JPEG at quality 97, with and without chroma subsampling, and checks
// quality, sampling factors and the effect of quality on size.
TEST(PictureRoundTrip, JpegStaysCloseAndHonoursSubsampling) {
    Picture src = make_smooth_picture(64, 48, 3);
    for (bool full_chroma : {false, true}) {
        SCOPED_TRACE(full_chroma);
        WriteOptions opt;
        opt.jpeg_quality = 97;
        // Off gives luma factors 0x22 (2 x 2, the chroma subsampled); on gives 0x11.
        opt.jpeg_no_subsampling = full_chroma;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(write_picture_memory(bytes, FileType::Jpeg, src.view(), opt));
        Picture back;
        ASSERT_TRUE(read_picture_memory(bytes.data(), bytes.size(), back, 3));
        // Smooth content at quality 97 must stay above 38 dB.
        EXPECT_GT(psnr(src, back), 38.0);
        // Sampling factors of the first component in the start-of-frame segment.
        EXPECT_EQ(jpeg_luma_sampling(bytes), full_chroma ? 0x11 : 0x22);
    }
    // Quality changes the size.
    std::vector<uint8_t> low, high;
    WriteOptions q;
    q.jpeg_quality = 20;
    ASSERT_TRUE(write_picture_memory(low, FileType::Jpeg, src.view(), q));
    q.jpeg_quality = 97;
    ASSERT_TRUE(write_picture_memory(high, FileType::Jpeg, src.view(), q));
    // Quality 20 must make a smaller file than quality 97 for the same picture.
    EXPECT_LT(low.size(), high.size());
}

// Covers the GIF writer's three cases: few colours kept exactly, many colours reduced to a
// palette, and alpha turned into a transparent index.
TEST(PictureRoundTrip, GifKeepsFewColoursExactlyAndQuantisesMany) {
    Picture few = make_palette_picture(40, 30);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(write_picture_memory(bytes, FileType::Gif, few.view()));
    Picture back;
    ASSERT_TRUE(read_picture_memory(bytes.data(), bytes.size(), back, 3));
    // A picture whose colours fit in a palette must come back byte for byte.
    EXPECT_EQ(back.pixels, few.pixels);

    Picture many = make_smooth_picture(96, 64, 3);
    ASSERT_TRUE(write_picture_memory(bytes, FileType::Gif, many.view()));
    // The smooth picture has more colours than a palette holds, so the result is judged by PSNR,
    // with the floor set just above the 30.8 dB reference.
    ASSERT_TRUE(read_picture_memory(bytes.data(), bytes.size(), back, 3));
    // An established octree quantiser without dithering reaches 30.8 dB on this picture.
    EXPECT_GT(psnr(many, back), 31.0);

    // Pixels with alpha below half become the transparent index.
    Picture clear = make_test_picture(20, 10, 4);
    // Every third pixel is fully transparent and the rest opaque.
    for (int i = 0; i < 20 * 10; ++i) clear.pixels[i * 4 + 3] = (i % 3 == 0) ? 0 : 255;
    ASSERT_TRUE(write_picture_memory(bytes, FileType::Gif, clear.view()));
    ASSERT_TRUE(read_picture_memory(bytes.data(), bytes.size(), back, 4));
    // Read as RGBA, the transparent index must give alpha 0 and every other index 255.
    for (int i = 0; i < 20 * 10; ++i)
        EXPECT_EQ(back.pixels[i * 4 + 3], (i % 3 == 0) ? 0 : 255) << i;
}

// Quantises to indices and a palette, writes them with write_gif_indexed, then checks each decoded
// pixel against its palette entry.
TEST(PictureRoundTrip, IndexedGifAfterTheQuantiser) {
    // The engine's GIF path: quantise to 256 colours, then write the indexed picture.
    TempDir dir;
    Picture src = make_smooth_picture(40, 30, 3);
    std::vector<uint8_t> idx(40 * 30);
    // Palette entries hold red in the low byte and blue in bits 16 to 23, as the checks below read
    // them.
    uint32_t pal[256];
    int used = 0;
    ASSERT_TRUE(quantise_to_8bit(src.view(), idx.data(), 40, pal, &used));
    const std::string path = dir.path("q.gif");
    // The arguments after the indices are the row stride, width, height, palette, colour count and
    // transparent index; -1 means none is transparent.
    ASSERT_TRUE(write_gif_indexed(path.c_str(), idx.data(), 40, 40, 30, pal, used, -1));
    Picture back;
    ASSERT_TRUE(read_picture(path.c_str(), back, 3));
    for (int i = 0; i < 40 * 30; ++i) {
        // Red and blue of each decoded pixel must equal its palette entry's bytes.
        ASSERT_EQ(back.pixels[i * 3], pal[idx[i]] & 0xFF);
        ASSERT_EQ(back.pixels[i * 3 + 2], (pal[idx[i]] >> 16) & 0xFF);
    }
    // Indices beyond a small table leave the caller's rows as they were.
    std::vector<uint8_t> wide(40 * 30);
    // Indices 0 to 255 repeat, so most exceed a 5-entry table.
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> before = wide;
    // Only 5 colours are declared, index 2 is transparent, and the row buffer must be left
    // untouched.
    ASSERT_TRUE(write_gif_indexed(path.c_str(), wide.data(), 40, 40, 30, pal, 5, 2));
    EXPECT_EQ(wide, before);
    ASSERT_TRUE(read_picture(path.c_str(), back, 4));
    // Pixel 2 holds index 2, the transparent one; pixel 1 holds index 1 and stays opaque.
    EXPECT_EQ(back.pixels[2 * 4 + 3], 0);  // index 2 is transparent
    EXPECT_EQ(back.pixels[1 * 4 + 3], 255);
    // Rejected inputs: null indices, a stride of 39 smaller than the width of 40, zero colours,
    // and more than 256 colours.
    EXPECT_FALSE(write_gif_indexed(path.c_str(), nullptr, 40, 40, 30, pal, used, -1));
    EXPECT_FALSE(write_gif_indexed(path.c_str(), idx.data(), 39, 40, 30, pal, used, -1));
    EXPECT_FALSE(write_gif_indexed(path.c_str(), idx.data(), 40, 40, 30, pal, 0, -1));
    EXPECT_FALSE(write_gif_indexed(path.c_str(), idx.data(), 40, 40, 30, pal, 257, -1));
}

// For each format the writer must make a file that sniffs and decodes, and must fail on a path in
// a directory that does not exist.
TEST(PictureRoundTrip, FileWritersCreateReadableFilesAndReportBadPaths) {
    TempDir dir;
    Picture src = make_test_picture(9, 7, 4);
    for (FileType t : {FileType::Bmp, FileType::Png, FileType::Jpeg, FileType::Gif, FileType::Pcx,
                       FileType::Psd, FileType::Tga, FileType::Tiff}) {
        SCOPED_TRACE(file_type_name(t));
        // The name has no extension, so detect_file_type must find the type from the content.
        const std::string path = dir.path("out");
        ASSERT_TRUE(write_picture(path.c_str(), t, src.view())) << picture_error();
        EXPECT_EQ(detect_file_type(path.c_str()), t);
        Picture back;
        EXPECT_TRUE(read_picture(path.c_str(), back, 4));
        EXPECT_FALSE(write_picture("/nonexistent-dir/x.out", t, src.view()));
    }
    // FileType::Unknown has no writer and must fail.
    EXPECT_FALSE(write_picture(dir.path("x").c_str(), FileType::Unknown, src.view()));
}

// ---- Line writers ----

TEST(PictureLineWriter, RowsInFileOrderGiveThePicture) {
    // Writes smooth pictures one row at a time in the order each format stores them, then reads
    // them back.
    TempDir dir;
    for (FileType t :
         {FileType::Bmp, FileType::Png, FileType::Tga, FileType::Tiff, FileType::Jpeg}) {
        for (int bpp : {3, 4}) {
            SCOPED_TRACE(std::string(file_type_name(t)) + " " + std::to_string(bpp));
            Picture src = make_smooth_picture(33, 17, bpp);
            const std::string path = dir.path("line");
            WriteOptions opt;
            opt.jpeg_no_subsampling = true;
            // Full chroma sampling keeps the JPEG close enough for the 38 dB floor below.
            auto w = open_line_writer(path.c_str(), t, 33, 17, bpp, opt);
            ASSERT_TRUE(w) << picture_error();
            // BMP stores rows bottom-up, so it is fed row 16 first and row 0 last.
            const bool bottom_up = t == FileType::Bmp;
            for (int i = 0; i < 17; ++i)
                ASSERT_TRUE(w->write_row(src.view().row(bottom_up ? 16 - i : i)));
            // An 18th row must be rejected, and it poisons the writer so that finish() fails.
            EXPECT_FALSE(w->write_row(src.pixels.data()));  // one row too many
            // A writer that was handed a surplus row refuses to complete.
            EXPECT_FALSE(w->finish());
            // Dropping the failed writer before reopening the same path lets the second writer
            // start from nothing.
            w.reset();
            w = open_line_writer(path.c_str(), t, 33, 17, bpp, opt);
            // Row results are not checked here; finish() below reports any failure.
            for (int i = 0; i < 17; ++i) w->write_row(src.view().row(bottom_up ? 16 - i : i));
            ASSERT_TRUE(w->finish()) << picture_error();
            w.reset();
            Picture back;
            ASSERT_TRUE(read_picture(path.c_str(), back, bpp));
            // JPEG is lossy and compared by PSNR; the other formats must match exactly.
            if (t == FileType::Jpeg) {
                EXPECT_GT(psnr(src, back, 3), 38.0);
            } else if (t == FileType::Bmp && bpp == 4) {
                // BMP drops alpha, so only the colour channels are compared, and over 99 dB means
                // no colour byte changed.
                EXPECT_GT(psnr(src, back, 3), 99.0);  // alpha is not stored
            } else {
                EXPECT_EQ(back.pixels, src.pixels);
            }
        }
    }
}

// A line writer that does not get all its rows must not leave a file behind, whether finish()
// fails or the writer is destroyed without it.
TEST(PictureLineWriter, MissingRowsRemoveThePartialFile) {
    TempDir dir;
    Picture src = make_test_picture(8, 8, 3);
    for (FileType t :
         {FileType::Bmp, FileType::Png, FileType::Tga, FileType::Tiff, FileType::Jpeg}) {
        SCOPED_TRACE(file_type_name(t));
        const std::string path = dir.path("partial");
        {
            // No options argument is passed, so the writer's default options are used.
            auto w = open_line_writer(path.c_str(), t, 8, 8, 3);
            ASSERT_TRUE(w);
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(w->write_row(src.view().row(i)));
            // Only 5 of 8 rows were written, so finish() must fail.
            EXPECT_FALSE(w->finish());
        }
        // access() returns non-zero when the file does not exist.
        EXPECT_NE(access(path.c_str(), F_OK), 0);
        {
            auto w = open_line_writer(path.c_str(), t, 8, 8, 3);
            ASSERT_TRUE(w);
            // The writer goes out of scope after one row and without finish(); its destruction
            // must remove the file.
            w->write_row(src.view().row(0));
        }  // abandoned
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
    // Rejected at open: GIF (no line writer), zero width, negative height, 1 byte per pixel, a
    // missing directory, and a null path.
    EXPECT_FALSE(open_line_writer(dir.path("x").c_str(), FileType::Gif, 8, 8, 3));
    EXPECT_FALSE(open_line_writer(dir.path("x").c_str(), FileType::Png, 0, 8, 3));
    EXPECT_FALSE(open_line_writer(dir.path("x").c_str(), FileType::Png, 8, -1, 3));
    EXPECT_FALSE(open_line_writer(dir.path("x").c_str(), FileType::Png, 8, 8, 1));
    EXPECT_FALSE(open_line_writer("/nonexistent-dir/x.png", FileType::Png, 8, 8, 3));
    EXPECT_FALSE(open_line_writer(nullptr, FileType::Png, 8, 8, 3));
}

// ---- Extensions and names ----

TEST(PictureTypes, ExtensionsAndNames) {
    // Extensions match with or without the leading dot and in any letter case; unrecognised, empty
    // and null ones map to Unknown.
    const std::pair<const char*, FileType> cases[] = {
        {".bmp", FileType::Bmp},      {".JPG", FileType::Jpeg}, {"jpeg", FileType::Jpeg},
        {".png", FileType::Png},      {".Tif", FileType::Tiff}, {".tiff", FileType::Tiff},
        {".gif", FileType::Gif},      {".psd", FileType::Psd},  {".tga", FileType::Tga},
        {".pcx", FileType::Pcx},      {".emf", FileType::Emf},  {".wmf", FileType::Wmf},
        {".WebP", FileType::Webp},    {".heic", FileType::Unknown}, {"", FileType::Unknown},
        {nullptr, FileType::Unknown},
    };
    // Null is printed as "null" so the failure message never streams a null pointer.
    for (const auto& [ext, type] : cases)
        EXPECT_EQ(file_type_from_extension(ext), type) << (ext ? ext : "null");
    EXPECT_STREQ(file_type_name(FileType::Jpeg), "JPEG");
    EXPECT_STREQ(file_type_name(FileType::Unknown), "UNKNOWN");
    // Fixes the numeric values of these enumerators, so a change to their order or values fails
    // here.
    EXPECT_EQ(static_cast<int>(FileType::Bmp), 1);
    EXPECT_EQ(static_cast<int>(FileType::Jpeg), 3);
    EXPECT_EQ(static_cast<int>(FileType::Png), 4);
    EXPECT_EQ(static_cast<int>(FileType::Tiff), 6);
    EXPECT_EQ(static_cast<int>(FileType::Psd), 10);
}

// ---- Independent tools on files written here (skipped when the tool is absent) ----

bool have_tool(const char* name) {
    // command -v exits with 0 only when the shell finds the name; its output goes to /dev/null.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns what it printed on stdout and stderr together.
std::string run(const std::string& cmd) {
    std::string out;
    // If popen fails, the empty string is returned and the output checks fail with nothing to
    // show.
    if (FILE* f = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
        // A non-zero exit adds a marker line, which the checks below look for as "non-zero".
        if (pclose(f) != 0) out += "\n[exit status non-zero]";
    }
    return out;
}

// Files written here are checked by any of pngcheck, tiffinfo, gifsicle and ImageMagick's identify
// that are installed; each tool's block runs only if that tool is found.
TEST(PictureExternalTools, WrittenFilesPassIndependentCheckers) {
    TempDir dir;
    Picture src = make_smooth_picture(50, 30, 4);
    WriteOptions opt;
    opt.has_resolution = true;
    // Counts the tools that ran, so the test is skipped only when none was available.
    int checked = 0;
    if (have_tool("pngcheck")) {
        opt.resolution = resolution_for_dpi(FileType::Png, 300);
        const std::string p = dir.path("a.png");
        ASSERT_TRUE(write_picture(p.c_str(), FileType::Png, src.view(), opt));
        const std::string out = run("pngcheck -v " + p);
        // pngcheck must report no errors and the written resolution, 11811 per metre, as 300 dpi.
        EXPECT_NE(out.find("No errors"), std::string::npos) << out;
        EXPECT_NE(out.find("11811x11811 pixels/meter (300 dpi)"), std::string::npos) << out;
        ++checked;
    }
    if (have_tool("tiffinfo")) {
        opt.resolution = resolution_for_dpi(FileType::Tiff, 150);
        const std::string p = dir.path("a.tif");
        ASSERT_TRUE(write_picture(p.c_str(), FileType::Tiff, src.view(), opt));
        const std::string out = run("tiffinfo " + p);
        // The tool must have exited cleanly and reported the size, resolution and 4 samples per
        // pixel.
        EXPECT_EQ(out.find("non-zero"), std::string::npos) << out;
        EXPECT_NE(out.find("Image Width: 50 Image Length: 30"), std::string::npos) << out;
        EXPECT_NE(out.find("150, 150 pixels/inch"), std::string::npos) << out;
        EXPECT_NE(out.find("Samples/Pixel: 4"), std::string::npos) << out;
        ++checked;
    }
    if (have_tool("gifsicle")) {
        const std::string p = dir.path("a.gif");
        ASSERT_TRUE(write_picture(p.c_str(), FileType::Gif, src.view()));
        const std::string out = run("gifsicle --info " + p);
        EXPECT_EQ(out.find("non-zero"), std::string::npos) << out;
        EXPECT_NE(out.find("logical screen 50x30"), std::string::npos) << out;
        ++checked;
    }
    if (have_tool("identify")) {
        struct Expect {
            FileType type;
            const char* name;
            const char* format;
        };
        const Expect formats[] = {{FileType::Bmp, "a.bmp", "BMP"},
                                  {FileType::Jpeg, "a.jpg", "JPEG"},
                                  {FileType::Psd, "a.psd", "PSD"},
                                  {FileType::Tga, "a.tga", "TGA"},
                                  {FileType::Pcx, "a.pcx", "PCX"}};
        for (const auto& f : formats) {
            SCOPED_TRACE(f.name);
            const std::string p = dir.path(f.name);
            ASSERT_TRUE(write_picture(p.c_str(), f.type, src.view()));
            const std::string out = run("identify -format '%m %wx%h' " + p);
            // rfind with position 0 tests for a prefix, so "BMP3" also matches "BMP".
            EXPECT_EQ(out.rfind(f.format, 0), 0u) << out;  // "BMP" or "BMP3"
            EXPECT_NE(out.find(" 50x30"), std::string::npos) << out;
        }
        ++checked;
    }
    // Skipping comes after the checks, so any tool that did run has already been judged.
    if (checked == 0) GTEST_SKIP() << "no independent picture tool installed";
}

}  // namespace
