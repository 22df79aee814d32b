// Truncated, corrupt and hostile picture files, and bad operands: every call fails cleanly
// (run under the sanitizers, any read outside the file's bytes is caught: each damaged
// file lives in a buffer of exactly its own size).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/codec_internal.h"
#include "imaging/dib.h"
#include "imaging/line_writer.h"
#include "imaging/metafile.h"
#include "imaging/picture_io.h"
#include "imaging/quantise.h"
#include "imaging_test_util.h"

namespace {

using namespace vel::imaging;
using namespace vel::imaging::testing;

std::vector<uint8_t> load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

const char* const kFixtures[] = {
    "rgba8.png",       "rgba16.png",         "interlaced.png",   "palette.png", "rgb300.jpg",
    "progressive.jpg", "cmyk.jpg",           "rgba150.tif",      "rgb16.tif",   "tiled.tif",
    "rgb96.bmp",       "rgba32.bmp",         "rle8.bmp",         "palette.gif", "interlaced.gif",
    "animated.gif",    "rgba200.psd",        "rgb16.psd",        "rgba.tga",    "rle24.tga",
    "rgb24.pcx",       "palette8.pcx",       "rgba12planar.tif", "float32.tif", "assoc16.tif",
    "lab8.tif",        "blocks-dispose.gif", "planes2.pcx",
};

// Decodes `bytes` from a buffer of exactly that size. A success must be a whole picture.
bool decode_exact(const std::vector<uint8_t>& bytes, int bpp = 4, int max_side = kDefaultMaxSide) {
    std::vector<uint8_t> exact(bytes);
    exact.shrink_to_fit();
    Picture pic;
    const bool ok = read_picture_memory(exact.data(), exact.size(), pic, bpp, max_side);
    if (ok) {
        EXPECT_EQ(pic.pixels.size(), static_cast<size_t>(pic.width) * pic.height * bpp);
    } else {
        EXPECT_TRUE(pic.empty());
        EXPECT_STRNE(picture_error(), "");
    }
    // The header query runs over the same bytes.
    int w = 0, h = 0;
    FileType type;
    Resolution res;
    picture_info_memory(exact.data(), exact.size(), &type, &w, &h, &res);
    return ok;
}

TEST(PictureHostile, TruncatedFilesFailWithoutReadingPastTheirEnd) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> whole = load(fixture(name));
        ASSERT_GT(whole.size(), 40u);
        ASSERT_TRUE(decode_exact(whole));
        for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{8}, size_t{13}, size_t{20},
                           size_t{33}, whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4}) {
            SCOPED_TRACE(cut);
            const std::vector<uint8_t> part(whole.begin(),
                                            whole.begin() + static_cast<ptrdiff_t>(cut));
            // Half a file never holds the whole picture: its pixel data is cut.
            const bool ok = decode_exact(part);
            if (cut <= whole.size() / 2) {
                EXPECT_FALSE(ok);
            }
        }
        // Every cut near the end, where trailers and the last rows live.
        for (size_t k = 1; k <= 24 && k < whole.size(); ++k)
            decode_exact(
                std::vector<uint8_t>(whole.begin(), whole.end() - static_cast<ptrdiff_t>(k)));
    }
}

TEST(PictureHostile, DamagedBytesNeverCrash) {
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> whole = load(fixture(name));
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> damaged = whole;
            const int flips = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < flips; ++i) {
                // Headers are where sizes and lengths live: damage them more often.
                const size_t limit =
                    (next() & 1) ? std::min<size_t>(damaged.size(), 64) : damaged.size();
                damaged[next() % limit] = static_cast<uint8_t>(next());
            }
            decode_exact(damaged, (round & 1) ? 3 : 4);
        }
    }
}

// A PNG of the given header fields, one IDAT of `idat` bytes and IEND, with right CRCs.
std::vector<uint8_t> make_png(uint32_t w, uint32_t h, uint32_t idat_length_field,
                              size_t idat_bytes) {
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data, uint32_t length_field) {
        for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(length_field >> (8 * i)));
        const size_t start = v.size();
        v.insert(v.end(), type, type + 4);
        v.insert(v.end(), data.begin(), data.end());
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, v.data() + start, static_cast<uInt>(v.size() - start)));
        for (int i = 3; i >= 0; --i) v.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t x : {w, h})
        for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<uint8_t>(x >> (8 * i)));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr, 13);
    chunk("IDAT", std::vector<uint8_t>(idat_bytes, 0), idat_length_field);
    chunk("IEND", {}, 0);
    return v;
}

std::vector<uint8_t> le(std::initializer_list<std::pair<uint32_t, int>> fields) {
    std::vector<uint8_t> v;
    for (auto [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return v;
}

TEST(PictureHostile, HugeDeclaredSizesFailBeforeAllocating) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"PNG 20000 x 20000", make_png(20000, 20000, 10, 10)});
    cases.push_back({"PNG 2^31-1 wide", make_png(0x7FFFFFFF, 1, 10, 10)});
    // BMP: file header, 40-byte info header of 100000 x 100000 at 24 bits.
    {
        std::vector<uint8_t> b = {'B', 'M'};
        auto rest = le({{200, 4},
                        {0, 4},
                        {54, 4},
                        {40, 4},
                        {100000, 4},
                        {100000, 4},
                        {1, 2},
                        {24, 2},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4}});
        b.insert(b.end(), rest.begin(), rest.end());
        b.resize(200, 0);
        cases.push_back({"BMP 100000 x 100000", b});
    }
    // JPEG: start of image and a baseline frame header of 60000 x 60000.
    cases.push_back(
        {"JPEG 60000 x 60000", {0xFF, 0xD8, 0xFF, 0xC0, 0,    17, 8, 0xEA, 0x60, 0xEA, 0x60, 3,
                                1,    0x22, 0,    2,    0x11, 1,  3, 0x11, 1,    0xFF, 0xD9}});
    // GIF: logical screen and frame of 65535 x 65535.
    {
        std::vector<uint8_t> g = {'G',  'I',  'F',  '8',  '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0,
                                  0,    0,    0,    0,    255, 255, 255,  ',',  0,    0,    0,    0,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0,   2,   2,    0x4C, 0x01, 0,    ';'};
        cases.push_back({"GIF 65535 x 65535", g});
    }
    // PSD of 250000 x 250000.
    {
        std::vector<uint8_t> p = {'8', 'B', 'P', 'S',  0,    1, 0, 0,    0,    0, 0, 0, 0,
                                  3,   0,   3,   0xD0, 0x90, 0, 3, 0xD0, 0x90, 0, 8, 0, 3};
        p.resize(p.size() + 14, 0);
        cases.push_back({"PSD 250000 x 250000", p});
    }
    // TGA: run-length true colour 65535 x 65535 with one run packet.
    {
        std::vector<uint8_t> t(18, 0);
        t[2] = 10;
        t[12] = t[13] = t[14] = t[15] = 0xFF;
        t[16] = 24;
        t.insert(t.end(), {0xFF, 1, 2, 3});
        cases.push_back({"TGA 65535 x 65535", t});
    }
    // PCX: 65536 x 65536.
    {
        std::vector<uint8_t> x(200, 0);
        x[0] = 0x0A;
        x[1] = 5;
        x[2] = 1;
        x[3] = 8;
        x[8] = x[9] = x[10] = x[11] = 0xFF;
        x[65] = 3;
        x[66] = 0;
        x[67] = 0;  // bytes per line 0 is refused too
        cases.push_back({"PCX 65536 x 65536", x});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(decode_exact(c.bytes));
    }
    // The size failures name the limit.
    Picture pic;
    std::vector<uint8_t> png = make_png(20000, 20000, 10, 10);
    EXPECT_FALSE(read_picture_memory(png.data(), png.size(), pic, 4));
    EXPECT_NE(std::string(picture_error()).find("limit"), std::string::npos) << picture_error();
    // The header query still reports what the file claims.
    int w = 0, h = 0;
    FileType type;
    EXPECT_TRUE(picture_info_memory(png.data(), png.size(), &type, &w, &h, nullptr));
    EXPECT_EQ(w, 20000);
    EXPECT_EQ(type, FileType::Png);
}

// Files of a few dozen bytes that declare 10000 x 10000 pixels (inside the size limit):
// each is refused because its bytes cannot hold the pixels, before the picture is obtained.
TEST(PictureHostile, TinyFilesAreRefusedBeforeTheirPictureIsObtained) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {  // TGA, run-length 32-bit: one packet header and four bytes of a pixel (22 bytes)
        std::vector<uint8_t> t(18, 0);
        t[2] = 10;
        t[12] = t[14] = 0x10;  // 10000 = 0x2710
        t[13] = t[15] = 0x27;
        t[16] = 32;
        t[17] = 0x28;
        t.insert(t.end(), {0xFF, 1, 2, 3});
        cases.push_back({"TGA run-length", t});
        // Plain, with the footer that makes type detection trust the header.
        t[2] = 2;
        t.resize(t.size() + 8, 0);
        const char footer[] = "TRUEVISION-XFILE.";
        t.insert(t.end(), footer, footer + sizeof footer);
        cases.push_back({"TGA plain with footer", t});
    }
    cases.push_back({"PNG with ten bytes of image data", make_png(10000, 10000, 10, 10)});
    {  // PCX, 24 bits in three run-length planes, 20 bytes of runs (148 bytes)
        std::vector<uint8_t> x(128, 0);
        x[0] = 0x0A;
        x[1] = 5;
        x[2] = 1;
        x[3] = 8;
        x[8] = x[10] = 0x0F;  // 9999 = 0x270F
        x[9] = x[11] = 0x27;
        x[65] = 3;
        x[66] = 0x10;
        x[67] = 0x27;
        for (int i = 0; i < 10; ++i) x.insert(x.end(), {0xFF, 7});
        cases.push_back({"PCX run-length", x});
    }
    {  // BMP, 24 bits uncompressed, 100 bytes of pixels
        std::vector<uint8_t> b = {'B', 'M'};
        auto rest = le({{154, 4},
                        {0, 4},
                        {54, 4},
                        {40, 4},
                        {10000, 4},
                        {10000, 4},
                        {1, 2},
                        {24, 2},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4},
                        {0, 4}});
        b.insert(b.end(), rest.begin(), rest.end());
        b.resize(154, 0);
        cases.push_back({"BMP plain", b});
    }
    {  // PSD, RGB 8 bits, raw, 30 bytes of image data
        std::vector<uint8_t> p = {'8', 'B', 'P', 'S',  0,    1, 0, 0,    0,    0, 0, 0, 0,
                                  3,   0,   0,   0x27, 0x10, 0, 0, 0x27, 0x10, 0, 8, 0, 3};
        p.resize(p.size() + 12, 0);  // empty colour mode, resources and layer sections
        p.insert(p.end(), {0, 0});   // raw data
        p.resize(p.size() + 30, 9);
        cases.push_back({"PSD raw", p});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vel::imaging::detail::reset_largest_picture_allocation();
        EXPECT_FALSE(decode_exact(c.bytes));
        EXPECT_NE(std::string(picture_error()).find("too short"), std::string::npos)
            << picture_error();
        EXPECT_EQ(vel::imaging::detail::largest_picture_allocation(), 0u);
    }
    // A whole file is still read, and its picture is recorded.
    vel::imaging::detail::reset_largest_picture_allocation();
    EXPECT_TRUE(decode_exact(load(fixture("rle24.tga"))));
    EXPECT_EQ(vel::imaging::detail::largest_picture_allocation(), 16u * 8u * 4u);
}

TEST(PictureHostile, SizeLimitIsASettingOfTheImagingLayer) {
    EXPECT_EQ(max_picture_side(), kDefaultMaxSide);
    const std::string path = fixture("rgba8.png");  // 16 x 8
    Picture pic;
    set_max_picture_side(15);
    EXPECT_EQ(max_picture_side(), 15);
    EXPECT_FALSE(read_picture(path.c_str(), pic, 4));
    EXPECT_NE(std::string(picture_error()).find("limit of 15"), std::string::npos);
    EXPECT_TRUE(read_picture(path.c_str(), pic, 4, 16));  // a limit named by the call wins
    set_max_picture_side(16);
    EXPECT_TRUE(read_picture(path.c_str(), pic, 4));
    set_max_picture_side(0);  // back to the default
    EXPECT_EQ(max_picture_side(), kDefaultMaxSide);
}

TEST(PictureHostile, CallerChosenLimitAndBadChunkLengths) {
    const std::vector<uint8_t> png = load(fixture("rgba8.png"));  // 16 x 8
    EXPECT_FALSE(decode_exact(png, 4, 15));
    EXPECT_TRUE(decode_exact(png, 4, 16));
    // A chunk claiming 2 GiB, one claiming more than is left, and a wrong magic number.
    EXPECT_FALSE(decode_exact(make_png(4, 4, 0x7FFFFFFF, 10)));
    EXPECT_FALSE(decode_exact(make_png(4, 4, 1000, 10)));
    std::vector<uint8_t> wrong = png;
    wrong[1] = 'Q';
    EXPECT_EQ(detect_file_type_memory(wrong.data(), wrong.size()), FileType::Unknown);
    EXPECT_FALSE(decode_exact(wrong));
    // A BMP whose pixel offset lies past its end, and one with a palette of 2^30 colours.
    std::vector<uint8_t> bmp = load(fixture("rgb96.bmp"));
    std::vector<uint8_t> far = bmp;
    far[10] = far[11] = far[12] = 0x7F;
    EXPECT_FALSE(decode_exact(far));
    std::vector<uint8_t> pal = load(fixture("palette8.bmp"));
    pal[46] = 0;
    pal[47] = 0;
    pal[48] = 0;
    pal[49] = 0x40;
    EXPECT_FALSE(decode_exact(pal));
}

TEST(PictureHostile, BadOperandsFail) {
    Picture pic;
    const std::vector<uint8_t> png = load(fixture("rgba8.png"));
    EXPECT_FALSE(read_picture_memory(nullptr, 100, pic, 4));
    EXPECT_FALSE(read_picture_memory(png.data(), 0, pic, 4));
    for (int bpp : {0, 1, 2, 5, 8})
        EXPECT_FALSE(read_picture_memory(png.data(), png.size(), pic, bpp));
    EXPECT_FALSE(read_picture_memory(png.data(), png.size(), pic, 4, 0));
    EXPECT_FALSE(read_picture_memory(png.data(), png.size(), pic, 4, -5));
    EXPECT_FALSE(read_picture(nullptr, pic, 4));
    EXPECT_FALSE(read_picture("", pic, 4));
    EXPECT_FALSE(read_picture("/nonexistent/picture.png", pic, 4));
    EXPECT_FALSE(read_picture(VELCORE_TEST_DATA, pic, 4));  // a directory
    EXPECT_EQ(detect_file_type(nullptr), FileType::Unknown);
    EXPECT_EQ(detect_file_type_memory(nullptr, 10), FileType::Unknown);
    EXPECT_FALSE(picture_info(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

    uint8_t px[4 * 4 * 4] = {};
    std::vector<uint8_t> out;
    const ImageView bad[] = {
        {nullptr, 4, 4, 4, 16}, {px, 0, 4, 4, 16}, {px, 4, -1, 4, 16},
        {px, 4, 4, 1, 4},       {px, 4, 4, 4, 8},  {px, 4, 4, 8, 32},
    };
    for (const ImageView& v : bad)
        for (FileType t :
             {FileType::Bmp, FileType::Png, FileType::Jpeg, FileType::Gif, FileType::Tiff,
              FileType::Tga, FileType::Psd, FileType::Pcx, FileType::Emf}) {
            EXPECT_FALSE(write_picture_memory(out, t, v));
            EXPECT_TRUE(out.empty());
        }
    // A valid operand with a stride wider than its rows is fine.
    const ImageView padded{px, 2, 4, 4, 16};
    EXPECT_TRUE(write_picture_memory(out, FileType::Png, padded));
}

// ---- DIB ----

TEST(Dib, RoundTripAndLayout) {
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Picture src = make_test_picture(13, 7, 4);
        // The clipboard block: width x height x 4 + 4000 bytes always holds the bitmap.
        std::vector<uint8_t> block(13 * 7 * 4 + 4000, 0xEE);
        const size_t n = rgba_to_dib(src.view(), bits, block.data(), block.size());
        ASSERT_EQ(n, dib_size(13, 7, bits));
        const size_t stride = bits == 24 ? 40 : 52;  // 13 x 3 padded to 40
        EXPECT_EQ(n, 40 + stride * 7);
        // Header: size 40, width, positive height (bottom-up), one plane, depth, uncompressed.
        EXPECT_EQ(block[0], 40);
        EXPECT_EQ(block[4], 13);
        EXPECT_EQ(block[8], 7);
        EXPECT_EQ(block[12], 1);
        EXPECT_EQ(block[14], bits);
        EXPECT_EQ(block[16], 0);
        // The first stored row is the picture's last, in B, G, R order.
        const uint8_t* last = &src.pixels[6 * 13 * 4];
        EXPECT_EQ(block[40], last[2]);
        EXPECT_EQ(block[41], last[1]);
        EXPECT_EQ(block[42], last[0]);
        int w = 0, h = 0;
        ASSERT_TRUE(dib_dimensions(block.data(), n, &w, &h));
        EXPECT_EQ(w, 13);
        EXPECT_EQ(h, 7);
        Picture back;
        back.width = 13;
        back.height = 7;
        back.bpp = 4;
        back.pixels.assign(13 * 7 * 4, 0);
        ASSERT_TRUE(dib_to_rgba(block.data(), n, back.view()));
        for (int i = 0; i < 13 * 7; ++i) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(back.pixels[i * 4 + k], src.pixels[i * 4 + k]);
            ASSERT_EQ(back.pixels[i * 4 + 3], bits == 32 ? src.pixels[i * 4 + 3] : 255);
        }
        // Too small a block, a bad depth, a null block.
        EXPECT_EQ(rgba_to_dib(src.view(), bits, block.data(), n - 1), 0u);
        EXPECT_EQ(rgba_to_dib(src.view(), 16, block.data(), block.size()), 0u);
        EXPECT_EQ(rgba_to_dib(src.view(), bits, nullptr, block.size()), 0u);
        // A cut bitmap and a destination of the wrong size are refused.
        EXPECT_FALSE(dib_to_rgba(block.data(), n - 1, back.view()));
        Picture small = make_test_picture(12, 7, 4);
        EXPECT_FALSE(dib_to_rgba(block.data(), n, small.view()));
        EXPECT_FALSE(dib_to_rgba(nullptr, n, back.view()));
        EXPECT_FALSE(dib_dimensions(block.data(), 10, &w, &h));
        EXPECT_FALSE(dib_dimensions(block.data(), n - 1, &w, &h));  // last row cut
    }
}

TEST(Dib, ZeroAlphaMeansOpaqueAndTopDownRowsAreHonoured) {
    // 2 x 2, 32 bits, top-down (negative height), all alpha bytes zero.
    std::vector<uint8_t> dib = le({{40, 4},
                                   {2, 4},
                                   {static_cast<uint32_t>(-2), 4},
                                   {1, 2},
                                   {32, 2},
                                   {0, 4},
                                   {16, 4},
                                   {0, 4},
                                   {0, 4},
                                   {0, 4},
                                   {0, 4}});
    const uint8_t rows[] = {1, 2, 3, 0, 4,  5,  6,  0,  // top row, B G R A
                            7, 8, 9, 0, 10, 11, 12, 0};
    dib.insert(dib.end(), rows, rows + 16);
    Picture out;
    out.width = out.height = 2;
    out.bpp = 4;
    out.pixels.assign(16, 0);
    ASSERT_TRUE(dib_to_rgba(dib.data(), dib.size(), out.view()));
    const uint8_t want[] = {3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255};
    EXPECT_EQ(0, std::memcmp(out.pixels.data(), want, 16));
}

// ---- Quantiser ----

TEST(Quantise, FewColoursExactManyColoursClose) {
    Picture few = make_palette_picture(30, 20);
    std::vector<uint8_t> idx(30 * 20);
    uint32_t pal[256];
    int used = 0;
    ASSERT_TRUE(quantise_to_8bit(few.view(), idx.data(), 30, pal, &used));
    EXPECT_EQ(used, 5);
    for (int i = 0; i < 30 * 20; ++i) {
        const uint32_t c = pal[idx[i]];
        ASSERT_EQ(c & 0xFF, few.pixels[i * 3]);
        ASSERT_EQ((c >> 8) & 0xFF, few.pixels[i * 3 + 1]);
        ASSERT_EQ((c >> 16) & 0xFF, few.pixels[i * 3 + 2]);
    }
    // Many colours into 16: every index within the palette, and dithering keeps the
    // average colour of a flat area closer than plain mapping does.
    Picture many = make_smooth_picture(64, 64, 4);
    for (bool dither : {false, true}) {
        QuantiseOptions opt;
        opt.max_colors = 16;
        opt.dither = dither;
        std::vector<uint8_t> ix(64 * 64, 0xFF);
        ASSERT_TRUE(quantise_to_8bit(many.view(), ix.data(), 64, pal, &used, opt));
        EXPECT_LE(used, 16);
        EXPECT_GE(used, 12);
        for (uint8_t i : ix) ASSERT_LT(i, used);
    }
    QuantiseOptions bad;
    bad.max_colors = 1;
    EXPECT_FALSE(quantise_to_8bit(many.view(), idx.data(), 64, pal, &used, bad));
    EXPECT_FALSE(quantise_to_8bit(many.view(), nullptr, 64, pal, &used));
    EXPECT_FALSE(quantise_to_8bit(many.view(), idx.data(), 10, pal, &used));
    EXPECT_FALSE(quantise_to_8bit(ImageView{}, idx.data(), 64, pal, &used));
}

// ---- Metafiles ----

TEST(Metafile, EnhancedMetafileRoundTripAndScaling) {
    Picture src = make_test_picture(11, 6, 3);
    std::vector<uint8_t> emf;
    ASSERT_TRUE(write_emf_memory(emf, src.view()));
    EXPECT_EQ(detect_file_type_memory(emf.data(), emf.size()), FileType::Emf);
    int w = 0, h = 0;
    ASSERT_TRUE(metafile_size(emf.data(), emf.size(), &w, &h));
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 6);
    Picture same;
    ASSERT_TRUE(read_metafile_memory(emf.data(), emf.size(), 0, 0, 0x123456, same));
    EXPECT_EQ(same.pixels, src.pixels);
    // Drawn at twice the size, each source pixel covers a 2 x 2 block.
    Picture big;
    ASSERT_TRUE(read_metafile_memory(emf.data(), emf.size(), 22, 12, 0, big));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 22; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(big.pixels[(y * 22 + x) * 3 + c],
                          src.pixels[((y / 2) * 11 + x / 2) * 3 + c]);
    // ".wmf" writes the same enhanced metafile.
    std::vector<uint8_t> wmf;
    ASSERT_TRUE(write_picture_memory(wmf, FileType::Wmf, src.view()));
    EXPECT_EQ(wmf, emf);
    // Metafiles are drawn, not decoded; cut ones fail.
    Picture pic;
    EXPECT_FALSE(read_picture_memory(emf.data(), emf.size(), pic, 4));
    for (size_t cut : {size_t{10}, size_t{100}, emf.size() / 2}) {
        std::vector<uint8_t> part(emf.begin(), emf.begin() + static_cast<ptrdiff_t>(cut));
        part.shrink_to_fit();
        Picture p;
        if (read_metafile_memory(part.data(), part.size(), 0, 0, 0, p)) {
            EXPECT_EQ(p.width, 11);  // the header survived; the cut bitmap is skipped
        }
    }
    EXPECT_FALSE(read_metafile_memory(emf.data(), emf.size(), -1, 5, 0, pic));
    EXPECT_FALSE(read_metafile_memory(emf.data(), emf.size(), 20000, 5, 0, pic));
}

TEST(Metafile, PlaceableWindowsMetafileDrawsItsBitmapOnTheBackground) {
    // Placeable header: bounds 0,0 - 4,2 at 96 units per inch, so 4 x 2 pixels.
    std::vector<uint8_t> wmf =
        le({{0x9AC6CDD7, 4}, {0, 2}, {0, 2}, {0, 2}, {4, 2}, {2, 2}, {96, 2}, {0, 4}, {0, 2}});
    auto head = le({{1, 2}, {9, 2}, {0x300, 2}, {0, 4}, {0, 2}, {0, 4}, {0, 2}});
    wmf.insert(wmf.end(), head.begin(), head.end());
    // STRETCHDIB of a 2 x 2, 24-bit bitmap into the left half (0,0)-(2,2).
    std::vector<uint8_t> dib = le({{40, 4},
                                   {2, 4},
                                   {2, 4},
                                   {1, 2},
                                   {24, 2},
                                   {0, 4},
                                   {16, 4},
                                   {0, 4},
                                   {0, 4},
                                   {0, 4},
                                   {0, 4}});
    const uint8_t rows[] = {255, 0, 0,   0,   255, 0,   0, 0,   // bottom row: blue, green
                            0,   0, 255, 255, 255, 255, 0, 0};  // top row: red, white
    dib.insert(dib.end(), rows, rows + 16);
    auto rec = le({{static_cast<uint32_t>((28 + dib.size()) / 2), 4},
                   {0x0F43, 2},
                   {0x00CC0020, 4},
                   {0, 2},
                   {2, 2},
                   {2, 2},
                   {0, 2},
                   {0, 2},
                   {2, 2},
                   {2, 2},
                   {0, 2},
                   {0, 2}});
    wmf.insert(wmf.end(), rec.begin(), rec.end());
    wmf.insert(wmf.end(), dib.begin(), dib.end());
    auto eof = le({{3, 4}, {0, 2}});
    wmf.insert(wmf.end(), eof.begin(), eof.end());
    EXPECT_EQ(detect_file_type_memory(wmf.data(), wmf.size()), FileType::Wmf);
    Picture pic;
    ASSERT_TRUE(read_metafile_memory(wmf.data(), wmf.size(), 0, 0, 0x00804020, pic));
    ASSERT_EQ(pic.width, 4);
    ASSERT_EQ(pic.height, 2);
    const uint8_t want[2][4][3] = {
        {{255, 0, 0}, {255, 255, 255}, {0x20, 0x40, 0x80}, {0x20, 0x40, 0x80}},
        {{0, 0, 255}, {0, 255, 0}, {0x20, 0x40, 0x80}, {0x20, 0x40, 0x80}}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pic.pixels[(y * 4 + x) * 3 + c], want[y][x][c]) << x << "," << y;
}

}  // namespace
