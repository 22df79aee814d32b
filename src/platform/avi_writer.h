// A writer of AVI movie files with one video stream. The file is created on open; the
// stream's format comes with the first frame; close writes the index and the final
// sizes. Every frame is a key frame. A file that grows past the segment limit (1 GiB) is
// continued in further RIFF segments with the OpenDML indexes, so that players read
// movies of any length; the first segment keeps its plain index for older readers.
// After any failed write the writer refuses further frames, and close still finishes the
// file so that the frames written before remain playable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vel::platform {

// The video stream's description. `format` is the stream format block, for bitmaps a
// 40-byte bitmap information header (plus palette entries, if any).
struct AviVideoFormat {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t handler = 0;     // four-character code of the codec; 0 for bitmaps
    bool compressed = false;  // frames go to "00dc" chunks instead of "00db"
    uint32_t suggested_buffer = 0;
    std::vector<uint8_t> format;
};

class AviWriter {
public:
    AviWriter() = default;
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates (or truncates) the file. `period_ms` is the frame period: the stream's
    // scale, with rate 1000. False when the file cannot be created or the period is not
    // positive.
    bool open(const char* path, int32_t period_ms);
    bool is_open() const { return file_ != nullptr; }
    // Sets the video format; only once, before the first frame.
    bool set_format(const AviVideoFormat& format);
    bool has_format() const { return has_format_; }
    // Appends one key frame. False (and the writer failed) when the format is missing or
    // the file refuses the bytes.
    bool write_frame(const uint8_t* data, size_t n);
    bool failed() const { return failed_; }
    int32_t frames() const { return total_frames_; }
    // Writes the indexes and headers and closes the file. False when that failed; the
    // file stays. Closing a closed writer does nothing and returns true.
    bool close();

    // The size at which a RIFF segment is closed and the next begun. Tests lower it to
    // see the multi-segment layout without writing a gigabyte.
    void set_segment_limit(uint64_t bytes) { segment_limit_ = bytes; }

private:
    struct IndexEntry {
        uint64_t offset;  // file offset of the chunk header
        uint32_t size;    // data bytes
    };
    struct Segment {
        uint64_t index_offset;  // file offset of the segment's standard index chunk
        uint32_t index_size;    // its size including the chunk header
        uint32_t frames;
    };

    bool write_headers();
    bool begin_segment();
    bool end_segment(bool last);
    bool write_at(uint64_t offset, const void* data, size_t n);
    bool put(const void* data, size_t n);
    uint64_t tell() const { return pos_; }

    std::FILE* file_ = nullptr;
    int32_t period_ = 0;
    bool has_format_ = false;
    bool failed_ = false;
    AviVideoFormat format_;
    uint64_t pos_ = 0;
    uint64_t segment_limit_ = uint64_t{1} << 30;
    uint32_t max_frame_ = 0;

    // Where the header fields that close fills in live.
    uint64_t avih_offset_ = 0;
    uint64_t strh_offset_ = 0;
    uint64_t super_index_offset_ = 0;
    uint64_t odml_offset_ = 0;

    uint64_t riff_offset_ = 0;  // this segment's RIFF header
    uint64_t movi_offset_ = 0;  // this segment's LIST movi header
    std::vector<IndexEntry> segment_entries_;
    std::vector<IndexEntry> first_entries_;  // the first segment's, for idx1
    std::vector<Segment> segments_;
    int32_t total_frames_ = 0;
    uint32_t first_segment_frames_ = 0;
};

}  // namespace vel::platform
