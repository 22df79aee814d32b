// Reading and writing picture files through the exports, the new RGBA buffer, thumbnails
// and web pictures.
#include <cstring>

#include "files/picture_files.h"
#include "files_test_util.h"
#include "imaging/metafile.h"

namespace files_test {
namespace {

using vel::imaging::FileType;
using vel::imaging::testing::fixture;

// A w x h RGB24 picture whose every byte differs from its neighbours' in a known way.
std::vector<uint8_t> rgb_pattern(int w, int h) {
    // Red is x * 7, green y * 11 and blue x ^ y, each cut to 8 bits. For example (3, 2) gives 21,
    // 22, 1, and x = 40 gives red 280 - 256 = 24.
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 7);
            p[1] = static_cast<uint8_t>(y * 11);
            p[2] = static_cast<uint8_t>(x ^ y);
        }
    return v;
}

// Each pixel takes its three bytes from rgb_pattern and adds the one given alpha.
std::vector<uint8_t> rgba_pattern(int w, int h, uint8_t alpha) {
    const std::vector<uint8_t> rgb = rgb_pattern(w, h);
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        std::memcpy(&v[4 * i], &rgb[3 * i], 3);
        v[4 * i + 3] = alpha;
    }
    return v;
}

using PictureFilesTest = FilesTest;

TEST_F(PictureFilesTest, ResolutionOfFilesSnapsToTheStandardValues) {
    // Copies of a BMP fixture with the pixels per metre set by hand: 3780 x 0.0254 is just
    // above 96 and truncates to 96; 3779 gives 95, which snaps to 96; 4724 (120 dpi) gives
    // 119, which is no standard value.
    std::vector<uint8_t> bmp = file_bytes(fixture("rgb96.bmp"));
    // The horizontal and vertical pixels-per-metre fields are 4 bytes each at offsets 38 and 42,
    // so both must lie inside the file.
    ASSERT_GE(bmp.size(), 46u);
    auto bmp_at = [&](uint32_t ppm) {
        const std::string path = dir_.path("ppm" + std::to_string(ppm) + ".bmp");
        // Little-endian into both fields. 3780 = 0x0EC4 gives C4 0E 00 00. The shared bmp buffer
        // is rewritten on each call, and each call writes its own file.
        for (int k = 0; k < 4; ++k) bmp[38 + k] = bmp[42 + k] = static_cast<uint8_t>(ppm >> (8 * k));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        return path;
    };
    // 11811 x 0.0254 = 299.99, truncating to 299, which snaps to 300. A 120 dpi JPEG reads as 72
    // like the 119 BMP. Missing files and the directory also give 72.
    const struct {
        std::string path;
        int dpi;
    } cases[] = {
        {fixture("rgb72.jpg"), 72},    {fixture("rgb300.jpg"), 300}, {bmp_at(3780), 96},
        {bmp_at(3779), 96},            {bmp_at(4724), 72},           {bmp_at(11811), 300},
        {fixture("rgb120.jpg"), 72},   {fixture("rgba150.tif"), 150}, {fixture("rgba200.psd"), 200},
        {dir_.path("missing.png"), 72}, {dir_.path(""), 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(VEL_GetDPIFromFile(c.path.c_str()), c.dpi);
    }
    // A null path gives the same 72 as a missing file.
    EXPECT_EQ(VEL_GetDPIFromFile(nullptr), 72);
}

TEST_F(PictureFilesTest, WrittenResolutionReadsBackAsTheSameDpi) {
    const std::vector<uint8_t> rgb = rgb_pattern(8, 8);
    const std::vector<uint8_t> rgba = rgba_pattern(8, 8, 255);
    const struct {
        const char* ext;
        bool alpha;
        int dpi;
    } cases[] = {{".png", false, 300}, {".bmp", false, 96},  {".jpg", false, 150},
                 {".png", true, 600},  {".tif", true, 200},  {".bmp", false, 450}};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " at " + std::to_string(c.dpi));
        const std::string path = dir_.path("res" + std::to_string(i++) + c.ext);
        // The alpha cases go through the RGBA32 writer; the rest go through RGB24.
        const int written =
            c.alpha ? VEL_WriteToFileRGBA32(rgba.data(), 8, 8, path.c_str(), c.ext, c.dpi)
                    : VEL_WriteToFileRGB24(rgb.data(), 8, 8, path.c_str(), c.ext, c.dpi);
        ASSERT_EQ(written, 1);
        EXPECT_EQ(VEL_GetDPIFromFile(path.c_str()), c.dpi);
    }
}

// Only the dotted extension counts, in any case. The RGB24 writer refuses ".jpeg", a bare "jpg",
// ".tif" and the empty string.
TEST_F(PictureFilesTest, ExtensionChoosesTheFormatWithoutRegardToCase) {
    const std::vector<uint8_t> rgb = rgb_pattern(12, 10);
    const struct {
        const char* ext;
        FileType type;  // by the file's content; Unknown: nothing written
    } cases[] = {
        {".bmp", FileType::Bmp},  {".PNG", FileType::Png},     {".emf", FileType::Emf},
        {".gif", FileType::Gif},  {".JPG", FileType::Jpeg},    {".Pcx", FileType::Pcx},
        {".psd", FileType::Psd},  {".wmf", FileType::Emf},     {".webp", FileType::Webp},
        {".jpeg", FileType::Unknown}, {"jpg", FileType::Unknown}, {".tif", FileType::Unknown},
        {"", FileType::Unknown},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string path = dir_.path("ext" + std::to_string(i++));
        const int result = VEL_WriteToFileRGB24(rgb.data(), 12, 10, path.c_str(), c.ext, 72);
        // 1 exactly when a file of a known type is expected.
        EXPECT_EQ(result, c.type == FileType::Unknown ? 0 : 1);
        // The type is detected from the content. Unknown for a refused extension also checks that
        // no file of a known type was left.
        EXPECT_EQ(vel::imaging::detect_file_type(path.c_str()), c.type);
    }
    const std::vector<uint8_t> rgba = rgba_pattern(12, 10, 128);
    const struct {
        const char* ext;
        FileType type;
    } rgba_cases[] = {{".png", FileType::Png},   {".TGA", FileType::Tga},
                      {".Tif", FileType::Tiff},  {".webp", FileType::Webp},
                      {".tiff", FileType::Unknown}, {".bmp", FileType::Unknown},
                      {".jpg", FileType::Unknown}};
    for (const auto& c : rgba_cases) {
        SCOPED_TRACE(std::string("RGBA32 ") + c.ext);
        const std::string path = dir_.path("ext" + std::to_string(i++));
        EXPECT_EQ(VEL_WriteToFileRGBA32(rgba.data(), 12, 10, path.c_str(), c.ext, 72),
                  c.type == FileType::Unknown ? 0 : 1);
        EXPECT_EQ(vel::imaging::detect_file_type(path.c_str()), c.type);
    }
}

TEST_F(PictureFilesTest, WmfExtensionWritesTheSameMetafileAsEmf) {
    const std::vector<uint8_t> rgb = rgb_pattern(9, 7);
    const std::string emf = dir_.path("a.emf"), wmf = dir_.path("b.wmf");
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 9, 7, emf.c_str(), ".emf", 72), 1);
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 9, 7, wmf.c_str(), ".WMF", 72), 1);
    // The bytes are identical, so ".WMF" takes the same metafile path as ".emf".
    EXPECT_EQ(file_bytes(emf), file_bytes(wmf));
}

TEST_F(PictureFilesTest, LosslessFormatsReadBackIntoHostBuffersExactly) {
    const int w = 13, h = 6;
    const std::vector<uint8_t> rgb = rgb_pattern(w, h);
    const std::vector<uint8_t> rgba = rgba_pattern(w, h, 77);
    // Pre-zeroed destinations make any pixel the reader skips show up as a mismatch.
    for (const char* ext : {".bmp", ".png", ".pcx", ".psd"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir_.path(std::string("lossless") + ext);
        ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), w, h, path.c_str(), ext, 72), 1);
        std::vector<uint8_t> back(rgb.size(), 0);
        ASSERT_EQ(VEL_ReadFromFileRGB24(back.data(), w, h, path.c_str()), 1);
        EXPECT_EQ(back, rgb);
    }
    // Alpha 77 checks that alpha is stored and not forced opaque. WebP through the RGBA32 writer
    // must come back exact, unlike the RGB24 WebP in the next test.
    for (const char* ext : {".png", ".tga", ".tif", ".webp"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir_.path(std::string("lossless32") + ext);
        ASSERT_EQ(VEL_WriteToFileRGBA32(rgba.data(), w, h, path.c_str(), ext, 72), 1);
        std::vector<uint8_t> back(rgba.size(), 0);
        ASSERT_EQ(VEL_ReadFromFileRGBA32(back.data(), w, h, path.c_str()), 1);
        EXPECT_EQ(back, rgba);
    }
}

TEST_F(PictureFilesTest, LossyWebpKeepsASmoothPictureClose) {
    // A smooth picture keeps lossy error small, so the PSNR bound is meaningful.
    const vel::imaging::Picture smooth = vel::imaging::testing::make_smooth_picture(64, 48, 3);
    const std::string path = dir_.path("smooth.webp");
    ASSERT_EQ(VEL_WriteToFileRGB24(smooth.pixels.data(), 64, 48, path.c_str(), ".webp", 72), 1);
    vel::imaging::Picture back;
    back.width = 64;
    back.height = 48;
    back.bpp = 3;
    // Width, height and bpp match the source so psnr compares the two buffers pixel for pixel.
    back.pixels.assign(smooth.pixels.size(), 0);
    ASSERT_EQ(VEL_ReadFromFileRGB24(back.pixels.data(), 64, 48, path.c_str()), 1);
    EXPECT_GT(vel::imaging::testing::psnr(smooth, back), 30.0);
    // Identical bytes would mean the encoder did not work lossily.
    EXPECT_NE(back.pixels, smooth.pixels);  // lossy: not a copy of the input
    EXPECT_EQ(VEL_GetDPIFromFile(path.c_str()), 72);
}

TEST_F(PictureFilesTest, HostReadOfAnotherSizeOrABadFileLeavesTheDestinationUntouched) {
    const std::string path = dir_.path("p.png");
    const std::vector<uint8_t> rgb = rgb_pattern(10, 10);
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 10, 10, path.c_str(), ".png", 72), 1);
    std::vector<uint8_t> png = file_bytes(path);
    const std::string cut = dir_.path("cut.png");
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size() / 2));
    const struct {
        std::string path;
        int w, h;
    } cases[] = {{path, 10, 9}, {path, 9, 10}, {path, 100, 1}, {cut, 10, 10},
                 {dir_.path("none.png"), 10, 10}, {dir_.path(""), 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " as " + std::to_string(c.w) + "x" + std::to_string(c.h));
        // 1600 bytes cover the largest request, 10 x 10 x 4 = 400, so a partial write anywhere
        // would break the 0xA5 fill.
        std::vector<uint8_t> dst(400 * 4, 0xA5);
        EXPECT_EQ(VEL_ReadFromFileRGB24(dst.data(), c.w, c.h, c.path.c_str()), 0);
        EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), c.w, c.h, c.path.c_str()), 0);
        EXPECT_EQ(dst, std::vector<uint8_t>(400 * 4, 0xA5));
    }
}

TEST_F(PictureFilesTest, TransparencyFollowsTheLastPictureRead) {
    const std::vector<uint8_t> rgba = rgba_pattern(8, 8, 255);
    std::vector<uint8_t> one_clear = rgba;
    // Pixel 27 is (3, 3) in an 8-wide picture. A single alpha of 254 is enough to count as
    // transparent.
    one_clear[4 * 27 + 3] = 254;
    const std::string opaque_png = dir_.path("o.png"), clear_png = dir_.path("c.png");
    const std::string jpg = dir_.path("j.jpg");
    ASSERT_EQ(VEL_WriteToFileRGBA32(rgba.data(), 8, 8, opaque_png.c_str(), ".png", 72), 1);
    ASSERT_EQ(VEL_WriteToFileRGBA32(one_clear.data(), 8, 8, clear_png.c_str(), ".png", 72), 1);
    const std::vector<uint8_t> rgb = rgb_pattern(8, 8);
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 8, 8, jpg.c_str(), ".jpg", 72), 1);

    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);  // no buffer yet
    ASSERT_EQ(VEL_ReadFromFile(clear_png.c_str()), 1);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 1);
    // A JPEG has no alpha, so reading one clears the flag that the previous PNG set.
    ASSERT_EQ(VEL_ReadFromFile(jpg.c_str()), 1);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);
    ASSERT_EQ(VEL_ReadFromFile(clear_png.c_str()), 1);
    // The flag is recomputed per read: the opaque PNG clears what the clear one set.
    ASSERT_EQ(VEL_ReadFromFile(opaque_png.c_str()), 1);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);
}

TEST_F(PictureFilesTest, AccessorsAfterDeleteKeepTheSizeButCopyNothing) {
    const std::vector<uint8_t> rgba = rgba_pattern(6, 5, 200);
    const std::string path = dir_.path("a.png");
    ASSERT_EQ(VEL_WriteToFileRGBA32(rgba.data(), 6, 5, path.c_str(), ".png", 72), 1);
    ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
    std::vector<uint8_t> got(rgba.size(), 0);
    VEL_GetNewRGBA32(got.data());
    EXPECT_EQ(got, rgba);
    std::vector<uint8_t> rgb(6 * 5 * 3, 0);
    // The 24-bit copy drops alpha, leaving the bytes rgb_pattern gave.
    VEL_GetNewRGBA24(rgb.data());
    EXPECT_EQ(rgb, rgb_pattern(6, 5));

    VEL_DeleteNewRGBA();
    // Deleting keeps the recorded size while the accessors below copy nothing.
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 6);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), 5);
    std::vector<uint8_t> untouched(rgba.size(), 0x3C);
    VEL_GetNewRGBA32(untouched.data());
    VEL_GetNewRGBA24(untouched.data());
    VEL_GetResizedNewRGBA24(untouched.data(), 3, 2);
    EXPECT_EQ(untouched, std::vector<uint8_t>(rgba.size(), 0x3C));
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);
    // With no pixels there is nothing to place into a layer.
    EXPECT_EQ(VEL_SetInNewRGBA(), 0);
}

TEST_F(PictureFilesTest, UnreadableFilesLeaveTheNewPictureAsItWas) {
    const std::vector<uint8_t> rgba = rgba_pattern(7, 3, 90);
    const std::string good = dir_.path("good.tga");
    ASSERT_EQ(VEL_WriteToFileRGBA32(rgba.data(), 7, 3, good.c_str(), ".tga", 72), 1);
    // The 7 x 3 TGA sets the new picture that every failed read below must leave as it was.
    ASSERT_EQ(VEL_ReadFromFile(good.c_str()), 1);
    std::vector<uint8_t> png = file_bytes(fixture("rgba8.png"));
    const std::string cut = dir_.path("cut.png"), junk = dir_.path("junk.bin");
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                               static_cast<std::streamsize>(png.size() - 20));
    std::ofstream(junk, std::ios::binary) << "RIFF\x10\0\0\0WEBPVP8 garbage garbage";
    for (const std::string& bad : {cut, junk, dir_.path("missing.png"), dir_.path("")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(VEL_ReadFromFile(bad.c_str()), 0);
        EXPECT_EQ(VEL_GetNewRGBAWidth(), 7);
        EXPECT_EQ(VEL_GetNewRGBAHeight(), 3);
        std::vector<uint8_t> got(rgba.size(), 0);
        VEL_GetNewRGBA32(got.data());
        EXPECT_EQ(got, rgba);
    }
    // A null path fails the same way as a missing file.
    EXPECT_EQ(VEL_ReadFromFile(nullptr), 0);
}

TEST_F(PictureFilesTest, MetafilesAreDrawnAtThePageSizeWithOpaqueAlpha) {
    // Metafiles are drawn at this page's 20 x 10, whatever size they were written at.
    VEL_CreateImage(nullptr, 20, 10, 32, 0);
    const std::vector<uint8_t> rgb = rgb_pattern(5, 5);
    const std::string emf = dir_.path("m.emf");
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 5, 5, emf.c_str(), ".emf", 72), 1);
    std::vector<uint8_t> dst(20 * 10 * 4, 0);
    EXPECT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 5, 5, emf.c_str()), 0);  // drawn 20 x 10
    ASSERT_EQ(VEL_ReadFromFileRGBA32(dst.data(), 20, 10, emf.c_str()), 1);
    // Every pixel's alpha is 255 after drawing the metafile.
    for (size_t i = 0; i < 20 * 10; ++i) ASSERT_EQ(dst[4 * i + 3], 255) << "pixel " << i;
    ASSERT_EQ(VEL_ReadFromFile(emf.c_str()), 1);
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 20);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), 10);
    EXPECT_EQ(VEL_IsNewRGBA32Transparent(), 0);
}

TEST_F(PictureFilesTest, ThumbnailAndWebPictureSizes) {
    const struct {
        int w, h, tw, th;
    } thumbs[] = {{400, 200, 100, 50}, {200, 400, 50, 100}, {50, 30, 100, 60}, {100, 100, 100, 100},
                  {300, 7, 100, 2}};
    for (const auto& c : thumbs) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> rgb = rgb_pattern(c.w, c.h);
        const std::string src = dir_.path("src.png"), thumb = dir_.path("thumb.bmp");
        ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), c.w, c.h, src.c_str(), ".png", 72), 1);
        // The call answers 0 even when it writes the thumbnail, which the size check proves.
        EXPECT_EQ(VEL_MakeThumbnail(src.c_str(), thumb.c_str()), 0);
        int w = 0, h = 0;
        ASSERT_TRUE(vel::imaging::picture_info(thumb.c_str(), &w, &h, nullptr, nullptr, nullptr));
        // The thumbnail is a BMP.
        EXPECT_EQ(vel::imaging::detect_file_type(thumb.c_str()), FileType::Bmp);
        EXPECT_EQ(w, c.tw);
        EXPECT_EQ(h, c.th);
    }
    const struct {
        int w, h, bw, bh, ww, wh;
    } webs[] = {{1600, 1200, 640, 640, 640, 480}, {300, 200, 640, 640, 300, 200},
                {1200, 1600, 640, 640, 480, 640}, {1000, 500, 800, 100, 200, 100}};
    for (const auto& c : webs) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::vector<uint8_t> rgb = rgb_pattern(c.w, c.h);
        const std::string src = dir_.path("big.bmp"), web = dir_.path("web.out");
        ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), c.w, c.h, src.c_str(), ".bmp", 72), 1);
        EXPECT_EQ(VEL_MakeWebPic(src.c_str(), web.c_str(), c.bw, c.bh), 0);
        int w = 0, h = 0;
        ASSERT_TRUE(vel::imaging::picture_info(web.c_str(), &w, &h, nullptr, nullptr, nullptr));
        // A JPEG is written even though the name ends in ".out".
        EXPECT_EQ(vel::imaging::detect_file_type(web.c_str()), FileType::Jpeg);
        EXPECT_EQ(w, c.ww);
        EXPECT_EQ(h, c.wh);
    }
}

TEST_F(PictureFilesTest, ResizedCopyAndLoadIntoTheCurrentLayer) {
    // One colour everywhere: any resampling keeps it exactly.
    std::vector<uint8_t> rgba(16 * 12 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = 30;
        rgba[i + 1] = 60;
        rgba[i + 2] = 90;
        rgba[i + 3] = 255;
    }
    const std::string path = dir_.path("solid.png");
    ASSERT_EQ(VEL_WriteToFileRGBA32(rgba.data(), 16, 12, path.c_str(), ".png", 72), 1);
    ASSERT_EQ(VEL_ReadFromFile(path.c_str()), 1);
    for (const auto& [w, h] : {std::pair{8, 6}, std::pair{32, 5}, std::pair{1, 1}}) {
        // Three spare zero bytes after the w x h x 3 that the call may write. A nonzero last byte
        // means it wrote past the end.
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3 + 3, 0);
        VEL_GetResizedNewRGBA24(out.data(), w, h);
        for (size_t i = 0; i + 3 < out.size(); i += 3) {
            ASSERT_EQ(out[i], 30);
            ASSERT_EQ(out[i + 1], 60);
            ASSERT_EQ(out[i + 2], 90);
        }
        EXPECT_EQ(out.back(), 0) << "wrote past " << w << " x " << h;
    }
    std::vector<uint8_t> untouched(64, 7);
    // A zero width or negative height writes nothing.
    VEL_GetResizedNewRGBA24(untouched.data(), 0, 5);
    VEL_GetResizedNewRGBA24(untouched.data(), 5, -1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(64, 7));

    EXPECT_EQ(VEL_SetInNewRGBA(), 0);  // no page, no current layer
    VEL_CreateImage(nullptr, 16, 12, 32, 0);
    VEL_CreateLayer(2, 16, 12);
    VEL_SetLayer(2);
    // With a page and current slot 2, the new picture is copied into that layer.
    ASSERT_EQ(VEL_SetInNewRGBA(), 1);
    std::vector<uint8_t> layer(16 * 12 * 4, 0);
    // The stride is given in bytes: 16 pixels x 4 per row. Equality with rgba shows the 8-bit
    // values survive the trip through the 16-bit layer.
    ASSERT_NE(VEL_GetRGBA32Layer(layer.data(), 16 * 4, 2), 0);
    EXPECT_EQ(layer, rgba);
}

TEST_F(PictureFilesTest, FailedWritesLeaveNoFileBehind) {
    const std::vector<uint8_t> rgb = rgb_pattern(8, 8);
    // Writing into a directory that does not exist fails before anything is created.
    const std::string nodir = dir_.path("no/such/dir/x.png");
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), 8, 8, nodir.c_str(), ".png", 72), 0);
    // A directory in the way: the write fails at the rename and the temporary goes.
    const std::string sub = dir_.path("sub");
    std::filesystem::create_directory(sub);
    std::ofstream(sub + "/keep") << "x";
    // The target path is an existing directory. The listing below shows the temporary was removed
    // and "keep" is untouched; directory_names is not recursive, so only "sub" appears.
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), 8, 8, sub.c_str(), ".png", 72), 0);
    EXPECT_EQ(directory_names(dir_.path("")), std::vector<std::string>{"sub"});
    // An earlier file survives a failed write to it whole.
    const std::string old = dir_.path("old.png");
    ASSERT_EQ(VEL_WriteToFileRGB24(rgb.data(), 8, 8, old.c_str(), ".png", 72), 1);
    const std::vector<uint8_t> before = file_bytes(old);
    // A refused extension and a width over JPEG's 65535 limit both fail, and the earlier old.png
    // must keep every byte.
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), 8, 8, old.c_str(), ".jpeg", 72), 0);
    EXPECT_EQ(VEL_WriteToFileRGB24(rgb.data(), 70000, 1, old.c_str(), ".jpg", 72), 0);
    EXPECT_EQ(file_bytes(old), before);
    EXPECT_EQ(directory_names(dir_.path("")), (std::vector<std::string>{"old.png", "sub"}));
}

}  // namespace
}  // namespace files_test
