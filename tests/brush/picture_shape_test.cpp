#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "brush/grit.h"
#include "brush_fixture.h"
#include "imaging/picture_io.h"

namespace {

namespace fs = std::filesystem;

// Fixture files in a directory of their own, removed afterwards.
class BrushFileTest : public BrushTest {
protected:
    void SetUp() override {
        BrushTest::SetUp();
        dir_ = fs::temp_directory_path() / ("velcore_brush_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        BrushTest::TearDown();
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    // A grey PNG whose value at (x, y) is value(x, y).
    template <class F>
    std::string grey_png(const char* name, int w, int h, F value) const {
        vel::imaging::Picture pic;
        pic.width = w;
        pic.height = h;
        pic.bpp = 4;
        pic.pixels.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &pic.pixels[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = p[1] = p[2] = static_cast<uint8_t>(value(x, y));
                p[3] = 255;
            }
        const std::string file = path(name);
        EXPECT_TRUE(vel::imaging::write_picture(file.c_str(), vel::imaging::FileType::Png,
                                                pic.view(), vel::imaging::WriteOptions{}));
        return file;
    }

    // An effect script with no effects: a w x h picture of one background colour, written
    // word by word (magic, version, header words, flags, width, height, count, colour).
    std::string plain_script(const char* name, int w, int h, uint8_t grey) const {
        const uint32_t colour = grey | (grey << 8) | (grey << 16) | 0xff000000u;
        const uint32_t words[8] = {
            0x53464556u, 1, 8, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, colour};
        const std::string file = path(name);
        FILE* f = std::fopen(file.c_str(), "wb");
        for (uint32_t word : words) {
            const uint8_t le[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                   uint8_t(word >> 24)};
            std::fwrite(le, 1, 4, f);
        }
        std::fclose(f);
        return file;
    }

    static void tool(const std::string& grit, const std::string& shape, int rotation = 0) {
        VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, grit.c_str(), shape.c_str(),
                    rotation);
    }

    fs::path dir_;
};

}  // namespace

TEST_F(BrushFileTest, PictureShapeIsTheGreyPictureStretchedToTheBrush) {
    // Left half black, right half white; 8 x 4 is stretched to a square.
    const std::string file = grey_png("half.png", 8, 4, [](int x, int) { return x < 4 ? 0 : 255; });
    VEL_SetSize(8);
    tool("", file);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(*shape_at(0, y), 0);
        EXPECT_EQ(*shape_at(7, y), 255 * 256);  // trunc(grey x 256 x strength)
    }
    EXPECT_EQ(*shape_at(8, 0), 0);  // only S x S is written
    EXPECT_EQ(vel::brush::settings().drawing_countdown, 3);
    // Rotated half a turn through the rotation effect, the white half is on the left.
    tool("", file, 180);
    EXPECT_GT(*shape_at(0, 3), 0x8000);
    EXPECT_LT(*shape_at(7, 3), 0x8000);
}

TEST_F(BrushFileTest, CachedPictureIsReusedForANewSize) {
    const std::string file = grey_png("white.png", 6, 6, [](int, int) { return 255; });
    VEL_SetSize(6);
    tool("", file);
    EXPECT_EQ(*shape_at(0, 0), 65280);  // a round shape would leave the corner empty
    fs::remove(file);
    VEL_SetSize(20);
    VEL_SetBrushShape(file.c_str(), 0);  // same name and rotation: the cache serves
    EXPECT_EQ(*shape_at(19, 19), 65280);
    VEL_SetBrushShape(file.c_str(), 90);  // another rotation: reload fails, round shape
    EXPECT_EQ(*shape_at(0, 0), 0);
    EXPECT_EQ(*shape_at(10, 10), 65535);
}

TEST_F(BrushFileTest, ScriptShapeAndTheOriginalVariant) {
    const std::string script = plain_script("grey.vefs", 5, 9, 0x80);
    VEL_SetSize(12);
    tool("", "");  // strength 1
    VEL_SetBrushShape(script.c_str(), 0);
    EXPECT_EQ(*shape_at(0, 0), 0x8000);
    EXPECT_EQ(*shape_at(11, 11), 0x8000);
    // The original variant reads pictures only: a script is no picture, so round. (The
    // same name again would be served from the cache.)
    VEL_SetBrushShape_ORIGINAL(plain_script("other.vefs", 5, 9, 0x80).c_str(), 0);
    EXPECT_EQ(*shape_at(0, 0), 0);
    EXPECT_EQ(*shape_at(6, 6), 65535);
}

TEST_F(BrushFileTest, GritFromAPictureTakesRandomWindows) {
    const int w = 100, h = 90;
    auto value = [](int x, int y) { return (x * 7 + y * 13) % 251; };
    const std::string file = grey_png("grit.png", w, h, value);
    VEL_SetRandomSeed(5);
    VEL_SetSize(10);
    tool(file, "");
    // Replay the draws: grit size 0, so the file grit takes the first forty draws.
    vel::brush::RandomGenerator g;
    g.seed(5);
    const int window = 10 + 25;
    const auto& planes = vel::brush::planes();
    for (int k = 0; k < 20; ++k) {
        const int x = g.draw() % (w - window), y = g.draw() % (h - window);
        const uint8_t* buffer = planes.grit[k].data();
        for (int r = 0; r < window; ++r)
            for (int c = 0; c < window; ++c)
                ASSERT_EQ(buffer[r * kB + c], value(x + c, y + r)) << k << " " << r << "," << c;
    }
    EXPECT_EQ(planes.grit_position, planes.grit[19].data());
    EXPECT_EQ(vel::brush::settings().drawing_countdown, 3);
}

TEST_F(BrushFileTest, GritFromAScriptIsTiledAndTooSmallPicturesAreRefused) {
    VEL_SetSize(10);
    tool(plain_script("grit.vefs", 7, 5, 0x40), "");
    EXPECT_EQ(vel::brush::planes().grit[3].data()[0], 0x40);
    EXPECT_EQ(vel::brush::planes().grit[3].data()[34 * kB + 34], 0x40);
    // 30 x 30 cannot hold a 35 x 35 window: the grit stays.
    tool(grey_png("small.png", 30, 30, [](int, int) { return 7; }), "");
    EXPECT_EQ(vel::brush::planes().grit[3].data()[0], 0x40);
    tool(path("missing.png"), "");
    EXPECT_EQ(vel::brush::planes().grit[3].data()[0], 0x40);
}
