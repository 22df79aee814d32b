// Movie export, checked with ffprobe and ffmpeg: the stream's rate, frame count and size,
// and the pixels of decoded frames against the bitmaps written.
#include "devices/movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices_test_util.h"
#include "platform/avi_writer.h"
#include "subsystem_reset.h"
#include "velcore.h"

using namespace devices_test;
using vel::imaging::FileType;
using vel::imaging::Picture;

namespace {

class MovieTest : public ::testing::Test {
protected:
    // TearDown closes any movie still open, which also covers tests that stop at an ASSERT, and
    // then resets the subsystems.
    void TearDown() override {
        VEL_CloseAVI();
        reset_subsystems();
    }
    // Writes frame i of w x h as a BMP file and returns its path.
    std::string bitmap(int w, int h, int i) {
        // The seed is the frame index, so every frame differs and a decoded frame shows which
        // bitmap it came from.
        Picture p = pattern(w, h, i);
        const std::string path = dir_.path("frame" + std::to_string(i) + ".bmp");
        EXPECT_TRUE(vel::imaging::write_picture(path.c_str(), FileType::Bmp, p.view()));
        return path;
    }
    // ffprobe's value of one stream entry, counting the frames by decoding them.
    static std::string probe(const std::string& movie, const std::string& entry) {
        // -count_frames makes ffprobe decode the stream so that nb_read_frames is filled. nokey
        // prints the bare value, and the trailing line ending is stripped so the result compares
        // with strings such as "10".
        const CommandResult r =
            run("ffprobe -v error -count_frames -select_streams v:0 "
                "-show_entries stream=" +
                entry + " -of default=noprint_wrappers=1:nokey=1 " + quoted(movie));
        EXPECT_TRUE(r.ok) << "ffprobe failed on " << movie;
        std::string s = r.out;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // Decoded frame `n` as packed RGB.
    static std::vector<uint8_t> decode(const std::string& movie, int n) {
        // The select filter keeps frame n (its comma escaped for the filter graph). That one frame
        // goes to standard output as rawvideo rgb24, three bytes a pixel.
        const CommandResult r =
            run("ffmpeg -v error -i " + quoted(movie) + " -vf 'select=eq(n\\," + std::to_string(n) +
                ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        EXPECT_TRUE(r.ok);
        return {r.out.begin(), r.out.end()};
    }
    TempDir dir_;
};

TEST_F(MovieTest, PeriodOf100GivesTenFramesASecondAndEveryFrameReadsBack) {
    const std::string movie = dir_.path("ten.avi");
    // The call returns nonzero on success. The rate is 1000 / period, so 100 gives 10 frames a
    // second.
    ASSERT_NE(VEL_CreateAVI(movie.c_str(), 100), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(VEL_WriteAVI(bitmap(13, 7, i).c_str()), 1);
    // Closing an open movie also returns 0.
    EXPECT_EQ(VEL_CloseAVI(), 0);
    EXPECT_EQ(probe(movie, "r_frame_rate"), "10/1");
    EXPECT_EQ(probe(movie, "nb_read_frames"), "10");
    EXPECT_EQ(probe(movie, "width"), "13");
    EXPECT_EQ(probe(movie, "height"), "7");
    EXPECT_EQ(probe(movie, "codec_name"), "rawvideo");
    // The default codec is uncompressed, so the first and last frames decode to exactly the bitmap
    // bytes.
    for (int i : {0, 9}) EXPECT_EQ(decode(movie, i), pattern(13, 7, i).pixels) << "frame " << i;
}

TEST_F(MovieTest, FrameRateIsAThousandOverThePeriod) {
    const struct {
        int period;
        const char* rate;
    } cases[] = {{40, "25/1"}, {1000, "1/1"}, {3, "1000/3"}};
    for (const auto& c : cases) {
        const std::string movie = dir_.path("rate" + std::to_string(c.period) + ".avi");
        ASSERT_NE(VEL_CreateAVI(movie.c_str(), c.period), 0);
        VEL_WriteAVI(bitmap(4, 4, 1).c_str());
        VEL_WriteAVI(bitmap(4, 4, 2).c_str());
        VEL_CloseAVI();
        EXPECT_EQ(probe(movie, "r_frame_rate"), c.rate) << c.period;
    }
}

TEST_F(MovieTest, WritesWithoutAMovieAndClosingTwiceDoNothing) {
    const std::string frame = bitmap(4, 4, 0);
    // The write returns 0 when no movie is open, both before the first create and again after a
    // close.
    EXPECT_EQ(VEL_WriteAVI(frame.c_str()), 0);
    EXPECT_EQ(VEL_CloseAVI(), 0);
    const std::string movie = dir_.path("twice.avi");
    ASSERT_NE(VEL_CreateAVI(movie.c_str(), 50), 0);
    EXPECT_EQ(VEL_WriteAVI(frame.c_str()), 1);
    EXPECT_EQ(VEL_CloseAVI(), 0);
    EXPECT_EQ(VEL_CloseAVI(), 0);
    EXPECT_EQ(VEL_WriteAVI(frame.c_str()), 0);
    EXPECT_EQ(probe(movie, "nb_read_frames"), "1");
}

TEST_F(MovieTest, UncreatablePathGivesNoMovie) {
    EXPECT_EQ(VEL_CreateAVI(dir_.path("no/such/dir/x.avi").c_str(), 100), 0);
    EXPECT_EQ(VEL_CreateAVI(nullptr, 100), 0);
    // A period of 0 is refused like the bad paths.
    EXPECT_EQ(VEL_CreateAVI(dir_.path("zero.avi").c_str(), 0), 0);
    EXPECT_EQ(VEL_WriteAVI(bitmap(4, 4, 0).c_str()), 0);
}

// Bitmaps that cannot be loaded return 0; a bitmap of another size than the first loads
// (1) but is skipped; the movie stays whole and playable.
TEST_F(MovieTest, UnloadableAndMisfittingBitmapsAreSkipped) {
    const std::string movie = dir_.path("skip.avi");
    ASSERT_NE(VEL_CreateAVI(movie.c_str(), 100), 0);
    EXPECT_EQ(VEL_WriteAVI(bitmap(8, 6, 0).c_str()), 1);
    EXPECT_EQ(VEL_WriteAVI(dir_.path("missing.bmp").c_str()), 0);
    EXPECT_EQ(VEL_WriteAVI(nullptr), 0);
    Picture png = pattern(8, 6, 3);
    const std::string png_path = dir_.path("not-a-bitmap.bmp");
    // PNG bytes under a .bmp name are refused, so the loader goes by content rather than by the
    // file name.
    ASSERT_TRUE(vel::imaging::write_picture(png_path.c_str(), FileType::Png, png.view()));
    EXPECT_EQ(VEL_WriteAVI(png_path.c_str()), 0);
    EXPECT_EQ(VEL_WriteAVI(bitmap(9, 6, 1).c_str()), 1);
    EXPECT_EQ(VEL_WriteAVI(bitmap(8, 6, 2).c_str()), 1);
    // Only frames 0 and 2 were stored.
    EXPECT_EQ(vel::devices::movie_frames(), 2);
    VEL_CloseAVI();
    EXPECT_EQ(probe(movie, "nb_read_frames"), "2");
    // Decoded frame 1 is bitmap 2, so the skipped frames left no gap.
    EXPECT_EQ(decode(movie, 1), pattern(8, 6, 2).pixels);
}

// A second create finishes the first movie instead of losing it.
TEST_F(MovieTest, CreatingAgainFinishesTheEarlierMovie) {
    const std::string first = dir_.path("first.avi"), second = dir_.path("second.avi");
    const int32_t a = VEL_CreateAVI(first.c_str(), 100);
    VEL_WriteAVI(bitmap(6, 6, 0).c_str());
    VEL_WriteAVI(bitmap(6, 6, 1).c_str());
    // The second create finishes first.avi, which is then readable with its two frames; TearDown
    // closes second.avi.
    const int32_t b = VEL_CreateAVI(second.c_str(), 100);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(probe(first, "nb_read_frames"), "2");
}

TEST_F(MovieTest, MotionJpegCodecWritesDecodableJpegFrames) {
    // Codec 2 and quality 0 are refused; codec 1 at quality 95 gives Motion JPEG.
    EXPECT_EQ(VEL_SetMovieCodec(2, 90), 0);
    EXPECT_EQ(VEL_SetMovieCodec(1, 0), 0);
    ASSERT_EQ(VEL_SetMovieCodec(1, 95), 1);
    const std::string movie = dir_.path("mjpeg.avi");
    ASSERT_NE(VEL_CreateAVI(movie.c_str(), 100), 0);
    for (int i = 0; i < 10; ++i) VEL_WriteAVI(bitmap(32, 16, i).c_str());
    VEL_CloseAVI();
    EXPECT_EQ(probe(movie, "codec_name"), "mjpeg");
    EXPECT_EQ(probe(movie, "nb_read_frames"), "10");
    // Lossy: the decoded frame is close to the bitmap, not equal.
    const std::vector<uint8_t> got = decode(movie, 4);
    const std::vector<uint8_t> want = pattern(32, 16, 4).pixels;
    ASSERT_EQ(got.size(), want.size());
    double err = 0;
    for (size_t i = 0; i < got.size(); ++i) err += std::abs(int(got[i]) - int(want[i]));
    // A mean absolute error per byte under 12 of 255 allows for the JPEG loss on this high-detail
    // pattern.
    EXPECT_LT(err / double(got.size()), 12.0);
}

// Past the segment limit the file continues in further RIFF segments with the extended
// indexes; every frame stays reachable. The limit is lowered so that this happens after
// a few frames.
TEST(AviWriter, LongMoviesContinueInFurtherSegments) {
    TempDir dir;
    const std::string movie = dir.path("long.avi");
    // One frame is 40 x 30 x 3 = 3600 bytes, so 60 frames make 216000 bytes, over three times the
    // 64 KiB segment limit.
    const int w = 40, h = 30, frames = 60;
    vel::platform::AviWriter writer;
    writer.set_segment_limit(64 * 1024);
    ASSERT_TRUE(writer.open(movie.c_str(), 40));
    vel::platform::AviVideoFormat f;
    f.width = w;
    f.height = h;
    // The format is a 40-byte BITMAPINFOHEADER: size 40, width and height, then planes 1 at byte
    // 12 and 24 bits per pixel at byte 14.
    f.format.assign(40, 0);
    const uint32_t header[] = {40, uint32_t(w), uint32_t(h)};
    std::memcpy(f.format.data(), header, sizeof header);
    f.format[12] = 1;
    f.format[14] = 24;
    ASSERT_TRUE(writer.set_format(f));
    std::vector<uint8_t> frame(size_t(w) * h * 3);
    for (int i = 0; i < frames; ++i) {
        // Frame i is filled with i x 4, so the last frame's bytes are 59 x 4 = 236.
        std::fill(frame.begin(), frame.end(), uint8_t(i * 4));
        ASSERT_TRUE(writer.write_frame(frame.data(), frame.size()));
    }
    ASSERT_TRUE(writer.close());
    // The whole file is read into a string so the AVIX segment tag and the indx index tag can be
    // searched for.
    const std::string bytes = run("cat " + quoted(movie)).out;
    EXPECT_NE(bytes.find("AVIX"), std::string::npos);
    EXPECT_NE(bytes.find("indx"), std::string::npos);
    const CommandResult count =
        run("ffprobe -v error -count_frames -show_entries "
            "stream=nb_read_frames -of csv=p=0 " +
            quoted(movie));
    // csv=p=0 prints only the count followed by a newline.
    EXPECT_EQ(count.out, std::to_string(frames) + "\n");
    const CommandResult last =
        run("ffmpeg -v error -i " + quoted(movie) + " -vf 'select=eq(n\\," +
            std::to_string(frames - 1) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    // The last frame, which lies in a later segment, decodes to one full frame whose first byte is
    // 236.
    ASSERT_EQ(last.out.size(), frame.size());
    EXPECT_EQ(uint8_t(last.out[0]), uint8_t((frames - 1) * 4));
}

// A writer whose file refuses bytes stops taking frames and still closes.
TEST(AviWriter, AFullDiskFailsTheWriterWithoutHarm) {
    vel::platform::AviWriter writer;
    // /dev/full opens, but every write to it fails with no space left, so the writer fails early.
    ASSERT_TRUE(writer.open("/dev/full", 100));
    vel::platform::AviVideoFormat f;
    f.width = 64;
    f.height = 64;
    f.format.assign(40, 0);
    writer.set_format(f);
    std::vector<uint8_t> frame(64 * 64 * 3, 7);
    // The loop writes until the writer reports failure, with at most 100 frames.
    for (int i = 0; i < 100 && !writer.failed(); ++i)
        writer.write_frame(frame.data(), frame.size());
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.write_frame(frame.data(), frame.size()));
    writer.close();
    // close still closes the failed writer.
    EXPECT_FALSE(writer.is_open());
}

}  // namespace
