// Image brushes, blob preparation and the texture plane.
#include "brush/image_brush.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brush/brush_planes.h"
#include "brush/texture.h"
#include "engine/page.h"
#include "imaging/picture_io.h"
#include "page_fixture.h"

namespace {

using namespace vel;
using namespace vel::brush;

constexpr int kB = 32;  // maximum brush size of these tests

std::vector<uint8_t> solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return solid_rgba32(w, h, r, g, b, a);
}

class ImageBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        release_image_brush();
        ASSERT_TRUE(allocate_planes(kB, true));
    }
    void TearDown() override {
        release_image_brush();
        release_planes();
    }
    static const uint16_t* blend_px(int x, int y) { return planes().blend_buffer.at(x, y); }
};

TEST_F(ImageBrushTest, OversizedPictureKeepsThePreviousBrush) {
    auto red = solid(kB, 4, 255, 0, 0, 255);
    ASSERT_TRUE(load_image_brush_rgba32(red.data(), kB, 4, kB));
    auto wide = solid(kB + 1, 4, 0, 255, 0, 255);
    EXPECT_FALSE(load_image_brush_rgba32(wide.data(), kB + 1, 4, kB));
    EXPECT_FALSE(load_image_brush_rgba32(wide.data(), 4, kB + 1, kB));
    EXPECT_FALSE(load_image_brush_rgba32(nullptr, 4, 4, kB));
    const ImageBrush& ib = image_brush();
    ASSERT_EQ(ib.width, kB);
    EXPECT_EQ(ib.picture.data()[0], 0xff00);  // 8-bit values scale by 256
    EXPECT_EQ(ib.picture.data()[1], 0);
}

TEST_F(ImageBrushTest, StripFramesAndSelection) {
    // 640 x 64: ten frames, frame k filled with grey value 10 k.
    std::vector<uint8_t> strip(640 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 4; ++c)
                strip[(y * 640 + x) * 4 + c] = static_cast<uint8_t>(10 * (x / 64));
    ASSERT_TRUE(load_image_brush_strip_rgba32(strip.data(), 640, 64, 64));
    const ImageBrush& ib = image_brush();
    EXPECT_EQ(ib.frame_count, 10);
    EXPECT_EQ(ib.width, 64);
    EXPECT_EQ(ib.picture.data()[0], 0);  // unfilled frame picture is cleared

    const struct {
        float position;
        int frame;
    } cases[] = {{0.0f, 0}, {0.55f, 5}, {0.999f, 9}, {1.0f, 9}, {7.5f, 9}, {-0.5f, 0}};
    for (const auto& c : cases) {
        copy_from_strip(c.position);
        EXPECT_EQ(ib.picture.data()[0], 10 * c.frame * 256) << c.position;
        EXPECT_EQ(ib.picture.data()[(63 * 64 + 63) * 4], 10 * c.frame * 256) << c.position;
    }
    // Taller than the maximum brush size: the strip stays.
    EXPECT_FALSE(load_image_brush_strip_rgba32(strip.data(), 64, 640, 64));
    EXPECT_EQ(ib.frame_count, 10);
}

TEST_F(ImageBrushTest, FillAndColour) {
    fill_image_brush(8, 1, 2, 255);
    const ImageBrush& ib = image_brush();
    ASSERT_EQ(ib.width, 8);
    const uint16_t* p = ib.picture.data() + (7 * 8 + 7) * 4;
    EXPECT_EQ(p[0], 257);
    EXPECT_EQ(p[1], 514);
    EXPECT_EQ(p[2], 65535);
    EXPECT_EQ(p[3], 65535);
    // Colour keeps alpha; without a brush it makes an opaque white one first.
    auto half = solid(4, 4, 0, 0, 0, 128);
    ASSERT_TRUE(load_image_brush_rgba32(half.data(), 4, 4, kB));
    color_image_brush(8, 10, 20, 30);
    EXPECT_EQ(ib.picture.data()[0], 2570);
    EXPECT_EQ(ib.picture.data()[3], 128 * 256);
    release_image_brush();
    color_image_brush(6, 10, 20, 30);
    ASSERT_EQ(ib.width, 6);
    EXPECT_EQ(ib.picture.data()[2], 30 * 257);
    EXPECT_EQ(ib.picture.data()[3], 65535);
}

TEST_F(ImageBrushTest, CopyIntoBlendBufferKeepsPercentOfOldContent) {
    constexpr int s = 8;
    auto pic = solid(s, s, 200, 100, 0, 255);
    ASSERT_TRUE(load_image_brush_rgba32(pic.data(), s, s, kB));
    uint16_t* blend = planes().blend_buffer.px();
    for (int y = 0; y < s; ++y)
        for (int i = 0; i < s * 4; ++i) blend[y * kB * 4 + i] = 40000;

    // 0 %: an exact copy of the sized brush.
    EXPECT_EQ(copy_image_brush_to_blend(s, 0), s);
    EXPECT_EQ(blend_px(7, 7)[0], 200 * 256);
    EXPECT_EQ(blend_px(7, 7)[2], 0);
    EXPECT_EQ(blend_px(s, 0)[0], 0);  // outside S x S untouched (cleared at allocation)

    // 100 %: d truncates to 254, result (254 v + brush) >> 8.
    for (int y = 0; y < s; ++y)
        for (int i = 0; i < s * 4; ++i) blend[y * kB * 4 + i] = 40000;
    EXPECT_EQ(copy_image_brush_to_blend(s, 100), s);
    EXPECT_EQ(blend_px(3, 3)[0], (254u * 40000 + 200 * 256) >> 8);
    EXPECT_EQ(blend_px(3, 3)[2], (254u * 40000 + 0) >> 8);
    EXPECT_EQ(blend_px(3, 3)[3], (254u * 40000 + 65280) >> 8);

    // No image brush or a brush size past the blend buffer: nothing copied.
    EXPECT_EQ(copy_image_brush_to_blend(kB + 1, 0), 0);
    release_image_brush();
    EXPECT_EQ(copy_image_brush_to_blend(s, 0), 0);
}

TEST_F(ImageBrushTest, SizingResizesNonSquareAndLargerPictures) {
    // A 6 x 3 picture is brought to S x S whatever its shape; a constant picture stays
    // constant through both the decimation and the resize.
    auto pic = solid(6, 3, 90, 180, 30, 255);
    ASSERT_TRUE(load_image_brush_rgba32(pic.data(), 6, 3, kB));
    for (int s : {6, 4, 12}) {
        ASSERT_TRUE(size_image_brush(s)) << s;
        const ImageBrush& ib = image_brush();
        ASSERT_EQ(ib.sized_side, s);
        const uint16_t* last = ib.sized.data() + (static_cast<size_t>(s) * s - 1) * 4;
        EXPECT_NEAR(last[0], 90 * 256, 256) << s;
        EXPECT_NEAR(last[1], 180 * 256, 256) << s;
        EXPECT_NEAR(last[3], 65280, 256) << s;
    }
}

TEST_F(ImageBrushTest, RotationKeepsItsOwnAlphaAndCopiesIntoTheBlendBuffer) {
    constexpr int s = 16;
    // Opaque red left half, transparent right half.
    std::vector<uint8_t> pic(s * s * 4, 0);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s / 2; ++x) {
            pic[(y * s + x) * 4] = 255;
            pic[(y * s + x) * 4 + 3] = 255;
        }
    ASSERT_TRUE(load_image_brush_rgba32(pic.data(), s, s, kB));
    ASSERT_TRUE(size_image_brush(s));
    ASSERT_TRUE(rotate_image_brush(180));
    const ImageBrush& ib = image_brush();
    ASSERT_TRUE(ib.rotation_valid);
    // After a half turn the opaque half is on the right.
    const uint8_t* row = ib.rotated.data() + 8 * s * 4;
    EXPECT_LT(row[1 * 4 + 3], 16);
    EXPECT_GT(row[14 * 4 + 3], 240);
    EXPECT_GT(row[14 * 4 + 0], 240);

    copy_rotated_to_blend(0);
    EXPECT_EQ(blend_px(14, 8)[3], row[14 * 4 + 3] * 256);
    // With d != 0 each channel mixes in its own order.
    const uint16_t v = blend_px(14, 8)[0];
    const uint32_t d = 127, c = 128, sr = row[14 * 4];
    copy_rotated_to_blend(50);
    EXPECT_EQ(blend_px(14, 8)[0], static_cast<uint16_t>(sr * c + ((d * v) >> 8)));
    // Sizing again invalidates the rotation; the copy then does nothing.
    ASSERT_TRUE(size_image_brush(s));
    EXPECT_FALSE(ib.rotation_valid);
}

class BlobTest : public PageTest {};

TEST_F(BlobTest, BlobPreparationAlphaThresholdAndTones) {
    VEL_CreateLayer(2, kW, kH);
    LayerRecord& layer = page().layers[2];
    struct Case {
        uint16_t r, g, b, a;
        int mode;
        uint16_t want_rgb, want_a;
    } cases[] = {
        {0, 0, 0, 8191, 0, 0x7fff, 8191},   // alpha at the threshold stays
        {0, 0, 0, 8192, 0, 0x7fff, 10239},  // above: L = 0 gives 10239
        {65535, 65535, 65535, 65535, 0, 0x7fff, 65485},
        {65535, 65535, 65535, 100, 1, 32766, 100},  // white darkens half way
        {0, 0, 0, 100, 1, 32767, 100},              // black lightens half way
    };
    for (const Case& c : cases) {
        uint16_t* p = layer.at(0, 0);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        ASSERT_TRUE(create_blob_from_image(2, c.mode));
        EXPECT_EQ(p[0], c.want_rgb) << c.r << " mode " << c.mode;
        EXPECT_EQ(p[2], c.want_rgb);
        EXPECT_EQ(p[3], c.want_a) << c.a;
    }
    EXPECT_FALSE(create_blob_from_image(40, 0));
}

TEST_F(BlobTest, TextureFromGreyLevels) {
    VEL_CreateLayer(2, kW, kH);
    LayerRecord& layer = page().layers[2];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint16_t v = x < kW / 2 ? 0xff00 : 0;
            uint16_t* p = layer.at(x, y);
            p[0] = p[1] = p[2] = v;
            p[3] = 65535;
        }
    uint8_t* t = create_texture(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], 250);
    EXPECT_EQ(t[kW - 1], 4);
    release_texture();
}

}  // namespace

namespace {

// Exports on a page with maximum brush size 32, through files.
class ImageBrushFileTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        dir_ = ::testing::TempDir();
    }
    void TearDown() override {
        vel::brush::release_image_brush();
        PageTest::TearDown();
    }
    std::string write_png(const char* name, int w, int h, uint8_t r) {
        std::string path = dir_ + name;
        std::vector<uint8_t> px = solid(w, h, r, 0, 0, 255);
        vel::imaging::ImageView view{px.data(), w, h, 4, static_cast<ptrdiff_t>(w) * 4};
        EXPECT_TRUE(vel::imaging::write_picture(path.c_str(), vel::imaging::FileType::Png, view));
        return path;
    }
    std::string dir_;
};

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TEST_F(ImageBrushFileTest, LoadKeepsOldBrushForOversizedOrUnreadableFiles) {
    const std::string fits = write_png("ib_fits.png", 32, 32, 200);
    const std::string wide = write_png("ib_wide.png", 33, 32, 10);
    EXPECT_EQ(VEL_LoadImageBrush(fits.c_str()), 1);
    EXPECT_EQ(VEL_LoadImageBrush(wide.c_str()), 0);
    EXPECT_EQ(VEL_LoadImageBrush((dir_ + "missing.png").c_str()), 0);
    EXPECT_EQ(VEL_LoadImageBrush(nullptr), 0);
    const ImageBrush& ib = image_brush();
    ASSERT_EQ(ib.width, 32);
    EXPECT_EQ(ib.picture.data()[0], 200 * 256);
    // A strip taller than the maximum brush size leaves the strip and the brush alone.
    const std::string tall = write_png("ib_tall.png", 66, 33, 10);
    EXPECT_EQ(VEL_LoadImageBrushArray(tall.c_str()), 0);
    EXPECT_EQ(ib.width, 32);
}

TEST_F(ImageBrushFileTest, SavedPngHeader) {
    VEL_SetSize(8);
    EXPECT_EQ(VEL_FillImageBrush(10, 20, 30), 1);
    const std::string path = dir_ + "ib_saved.png";
    ASSERT_EQ(VEL_SaveImageBrush(path.c_str()), 1);

    // Read the chunks by hand rather than through our own reader.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(be32(bytes, 16), 8u);  // width
    EXPECT_EQ(be32(bytes, 20), 8u);  // height
    EXPECT_EQ(bytes[24], 8);         // bit depth
    EXPECT_EQ(bytes[25], 6);         // colour type: RGB with alpha
    EXPECT_EQ(bytes[28], 0);         // no interlace
    bool phys = false;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t len = be32(bytes, at);
        if (std::string(bytes.begin() + at + 4, bytes.begin() + at + 8) == "pHYs") {
            EXPECT_EQ(be32(bytes, at + 8), 2834u);
            EXPECT_EQ(be32(bytes, at + 12), 2834u);
            EXPECT_EQ(bytes[at + 16], 1);  // unit: metre
            phys = true;
        }
        at += 12 + len;
    }
    EXPECT_TRUE(phys);
    // Debian's pngcheck, where installed, checks the CRCs and chunk order too.
    if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q " + path + " >/dev/null").c_str()), 0);
    }
    // And our reader gives the colour back.
    vel::imaging::Picture back;
    ASSERT_TRUE(vel::imaging::read_picture(path.c_str(), back, 4));
    EXPECT_EQ(back.pixels[0], 10);
    EXPECT_EQ(back.pixels[2], 30);
    EXPECT_EQ(back.pixels[3], 255);
    vel::brush::release_image_brush();
    EXPECT_EQ(VEL_SaveImageBrush(path.c_str()), 0);
}

}  // namespace
