// Movie frames from bitmap files: the file is read by the imaging layer's BMP reader and
// written as a bottom-up 24-bit device-independent bitmap, or as a JPEG picture for the
// Motion-JPEG codec.
#include "devices/movie.h"

#include <memory>
#include <vector>

#include "imaging/picture_io.h"
#include "platform/avi_writer.h"

namespace vel::devices {

namespace {

struct MovieState {
    std::unique_ptr<platform::AviWriter> writer;
    int32_t number = 0;  // the current writer's number
    int32_t last_number = 0;
    int32_t width = 0, height = 0;                // fixed by the first frame
    MovieCodec codec = MovieCodec::Uncompressed;  // of the open writer, fixed at its first frame
    MovieCodec next_codec = MovieCodec::Uncompressed;
    int32_t quality = 90;
    std::vector<uint8_t> frame;  // reused between frames
};

MovieState& state() {
    static MovieState s;
    return s;
}

size_t dib_row_bytes(int width) {
    return (size_t(width) * 3 + 3) & ~size_t{3};
}

void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The 40-byte bitmap information header of the stream format.
std::vector<uint8_t> info_header(int width, int height, MovieCodec codec) {
    std::vector<uint8_t> h(40, 0);
    put_le32(&h[0], 40);
    put_le32(&h[4], uint32_t(width));
    put_le32(&h[8], uint32_t(height));  // positive: rows bottom-up
    h[12] = 1;                          // planes
    h[14] = 24;                         // bits per pixel
    const bool jpeg = codec == MovieCodec::MotionJpeg;
    put_le32(&h[16], jpeg ? 0x47504A4Du /* "MJPG" */ : 0u);
    put_le32(&h[20], uint32_t(dib_row_bytes(width) * size_t(height)));
    return h;
}

// The picture as the frame bytes of the writer's codec.
bool encode_frame(imaging::Picture& pic, MovieState& s) {
    if (s.codec == MovieCodec::MotionJpeg) {
        imaging::WriteOptions opt;
        opt.jpeg_quality = s.quality;
        s.frame.clear();
        return imaging::write_picture_memory(s.frame, imaging::FileType::Jpeg, pic.view(), opt);
    }
    const size_t row = dib_row_bytes(pic.width);
    s.frame.assign(row * size_t(pic.height), 0);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* in = pic.pixels.data() + size_t(y) * size_t(pic.width) * 3;
        uint8_t* out = s.frame.data() + size_t(pic.height - 1 - y) * row;
        for (int x = 0; x < pic.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return true;
}

}  // namespace

bool set_movie_codec(int32_t codec, int32_t quality) {
    if (codec != int32_t(MovieCodec::Uncompressed) && codec != int32_t(MovieCodec::MotionJpeg))
        return false;
    if (quality < 1 || quality > 100) return false;
    state().next_codec = static_cast<MovieCodec>(codec);
    state().quality = quality;
    return true;
}

int32_t create_movie(const char* path, int32_t period_ms) {
    MovieState& s = state();
    close_movie();  // an earlier writer is finished rather than lost
    auto writer = std::make_unique<platform::AviWriter>();
    if (!writer->open(path, period_ms)) return 0;
    s.writer = std::move(writer);
    s.width = s.height = 0;
    s.codec = s.next_codec;
    s.number = ++s.last_number;
    if (s.number <= 0) s.number = s.last_number = 1;
    return s.number;
}

int32_t write_movie_frame(const char* bitmap_path) {
    MovieState& s = state();
    if (!s.writer || !bitmap_path) return 0;
    if (imaging::detect_file_type(bitmap_path) != imaging::FileType::Bmp) return 0;
    imaging::Picture pic;
    if (!imaging::read_picture(bitmap_path, pic, 3)) return 0;
    platform::AviWriter& w = *s.writer;
    if (w.failed()) return 1;
    if (!w.has_format()) {
        platform::AviVideoFormat f;
        f.width = pic.width;
        f.height = pic.height;
        f.compressed = s.codec == MovieCodec::MotionJpeg;
        f.handler = f.compressed ? 0x47504A4Du /* "MJPG" */ : 0u;
        f.format = info_header(pic.width, pic.height, s.codec);
        f.suggested_buffer = uint32_t(dib_row_bytes(pic.width) * size_t(pic.height));
        if (!w.set_format(f)) return 1;
        s.width = pic.width;
        s.height = pic.height;
    }
    // The stream has one size: a bitmap of another size is skipped.
    if (pic.width != s.width || pic.height != s.height) return 1;
    if (encode_frame(pic, s)) w.write_frame(s.frame.data(), s.frame.size());
    return 1;
}

void close_movie() {
    MovieState& s = state();
    if (!s.writer) return;
    s.writer->close();
    s.writer.reset();
    s.number = 0;
    s.frame = {};
}

bool movie_open() {
    return state().writer != nullptr;
}

int32_t movie_frames() {
    return state().writer ? state().writer->frames() : 0;
}

void reset_movie() {
    close_movie();
    state().next_codec = MovieCodec::Uncompressed;
    state().quality = 90;
}

}  // namespace vel::devices
