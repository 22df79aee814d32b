// AVI file layout written here:
//
//   RIFF 'AVI '
//     LIST 'hdrl'  avih, LIST 'strl' (strh, strf, JUNK reserved for the super index),
//                  JUNK reserved for LIST 'odml'
//     LIST 'movi'  00db/00dc frame chunks [, ix00 when the file has several segments]
//     idx1         the first segment's frames
//   RIFF 'AVIX'    (only past the segment limit; as many as needed)
//     LIST 'movi'  frame chunks, ix00
//
// The reserved JUNK chunks become 'indx' and LIST 'odml' on close when a second segment
// was begun; a movie that fits one segment is a plain AVI 1.0 file.
#include "platform/avi_writer.h"

#include <unistd.h>

#include <cstring>

namespace vel::platform {

namespace {

constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kSuperIndexEntries = 256;                         // 256 segments of 1 GiB
constexpr uint32_t kSuperIndexBytes = 24 + 16 * kSuperIndexEntries;  // 'indx' data
constexpr uint32_t kOdmlBytes = 4 + 8 + 248;                         // 'odml' + dmlh chunk
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kKeyFrame = 0x10;

// Little-endian byte builder.
struct Bytes {
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void u64(uint64_t v) {
        u32(uint32_t(v));
        u32(uint32_t(v >> 32));
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    size_t size() const { return b.size(); }
};

void le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

AviWriter::~AviWriter() {
    close();
}

bool AviWriter::open(const char* path, int32_t period_ms) {
    if (file_ || !path || !*path || period_ms <= 0) return false;
    file_ = std::fopen(path, "wb");
    if (!file_) return false;
    period_ = period_ms;
    has_format_ = false;
    failed_ = false;
    pos_ = 0;
    max_frame_ = 0;
    segment_entries_.clear();
    first_entries_.clear();
    segments_.clear();
    total_frames_ = 0;
    first_segment_frames_ = 0;
    return true;
}

bool AviWriter::put(const void* data, size_t n) {
    if (!file_) return false;
    if (n && std::fwrite(data, 1, n, file_) != n) {
        failed_ = true;
        return false;
    }
    pos_ += n;
    return true;
}

bool AviWriter::write_at(uint64_t offset, const void* data, size_t n) {
    if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fwrite(data, 1, n, file_) != n ||
        fseeko(file_, static_cast<off_t>(pos_), SEEK_SET) != 0) {
        failed_ = true;
        return false;
    }
    return true;
}

bool AviWriter::set_format(const AviVideoFormat& format) {
    if (!file_ || failed_ || has_format_) return false;
    if (format.width <= 0 || format.height <= 0 || format.format.empty() ||
        format.format.size() > (1u << 20)) {
        failed_ = true;
        return false;
    }
    format_ = format;
    has_format_ = true;
    if (!write_headers()) return false;
    return true;
}

bool AviWriter::write_headers() {
    Bytes h;
    const bool stream = has_format_;
    const uint32_t strf_size = stream ? uint32_t(format_.format.size()) : 0;
    const uint32_t strf_padded = strf_size + (strf_size & 1);
    const uint32_t strl_size = 4 + (8 + 56) + (8 + strf_padded) + (8 + kSuperIndexBytes);
    const uint32_t hdrl_size = 4 + (8 + 56) + (stream ? 8 + strl_size : 0) + (8 + kOdmlBytes);

    h.u32(fourcc("RIFF"));
    h.u32(0);  // filled in when the segment ends
    h.u32(fourcc("AVI "));
    h.u32(fourcc("LIST"));
    h.u32(hdrl_size);
    h.u32(fourcc("hdrl"));

    h.u32(fourcc("avih"));
    h.u32(56);
    avih_offset_ = h.size();
    h.u32(uint32_t(period_) * 1000u);  // microseconds per frame
    h.u32(0);                          // maximum bytes per second (set on close)
    h.u32(0);                          // padding granularity
    h.u32(kAvifHasIndex);
    h.u32(0);  // frames in the first segment (set on close)
    h.u32(0);  // initial frames
    h.u32(stream ? 1 : 0);
    h.u32(0);  // suggested buffer size (set on close)
    h.u32(stream ? uint32_t(format_.width) : 0);
    h.u32(stream ? uint32_t(format_.height) : 0);
    h.zeros(16);

    if (stream) {
        h.u32(fourcc("LIST"));
        h.u32(strl_size);
        h.u32(fourcc("strl"));
        h.u32(fourcc("strh"));
        h.u32(56);
        strh_offset_ = h.size();
        h.u32(fourcc("vids"));
        h.u32(format_.handler);
        h.u32(0);                  // flags
        h.u16(0);                  // priority
        h.u16(0);                  // language
        h.u32(0);                  // initial frames
        h.u32(uint32_t(period_));  // scale: with rate 1000, 1000 / period frames a second
        h.u32(1000);               // rate
        h.u32(0);                  // start
        h.u32(0);                  // length (set on close)
        h.u32(format_.suggested_buffer);
        h.u32(0);  // quality
        h.u32(0);  // sample size
        h.u16(0);
        h.u16(0);
        h.u16(uint16_t(format_.width));
        h.u16(uint16_t(format_.height));
        h.u32(fourcc("strf"));
        h.u32(strf_size);
        h.b.insert(h.b.end(), format_.format.begin(), format_.format.end());
        if (strf_size & 1) h.u8(0);
        super_index_offset_ = h.size();
        h.u32(fourcc("JUNK"));
        h.u32(kSuperIndexBytes);
        h.zeros(kSuperIndexBytes);
    }
    odml_offset_ = h.size();
    h.u32(fourcc("JUNK"));
    h.u32(kOdmlBytes);
    h.zeros(kOdmlBytes);

    riff_offset_ = 0;
    movi_offset_ = h.size();
    h.u32(fourcc("LIST"));
    h.u32(0);  // filled in when the segment ends
    h.u32(fourcc("movi"));
    return put(h.b.data(), h.size());
}

bool AviWriter::begin_segment() {
    Bytes h;
    riff_offset_ = pos_;
    h.u32(fourcc("RIFF"));
    h.u32(0);
    h.u32(fourcc("AVIX"));
    movi_offset_ = pos_ + h.size();
    h.u32(fourcc("LIST"));
    h.u32(0);
    h.u32(fourcc("movi"));
    segment_entries_.clear();
    return put(h.b.data(), h.size());
}

// Closes the current segment: its standard index when the file has (or will have) more
// than one, the movi and RIFF sizes, and idx1 after the first segment's movi list.
bool AviWriter::end_segment(bool last) {
    const bool first = segments_.empty();
    const uint32_t chunk_id = fourcc(format_.compressed ? "00dc" : "00db");
    if (!(first && last) && has_format_) {
        Bytes ix;
        const uint64_t base = movi_offset_;
        ix.u32(fourcc("ix00"));
        ix.u32(24 + 8 * uint32_t(segment_entries_.size()));
        ix.u16(2);  // longs per entry
        ix.u8(0);   // sub type
        ix.u8(1);   // an index of chunks
        ix.u32(uint32_t(segment_entries_.size()));
        ix.u32(chunk_id);
        ix.u64(base);
        ix.u32(0);
        for (const IndexEntry& e : segment_entries_) {
            ix.u32(uint32_t(e.offset + 8 - base));  // points at the data; bit 31 clear: key
            ix.u32(e.size);
        }
        segments_.push_back({pos_, uint32_t(ix.size()), uint32_t(segment_entries_.size())});
        if (!put(ix.b.data(), ix.size())) return false;
    }
    uint8_t size[4];
    le32(size, uint32_t(pos_ - (movi_offset_ + 8)));
    if (!write_at(movi_offset_ + 4, size, 4)) return false;
    if (first) {
        first_segment_frames_ = uint32_t(segment_entries_.size());
        Bytes idx;
        idx.u32(fourcc("idx1"));
        idx.u32(16 * uint32_t(segment_entries_.size()));
        for (const IndexEntry& e : segment_entries_) {
            idx.u32(chunk_id);
            idx.u32(kKeyFrame);
            idx.u32(uint32_t(e.offset - (movi_offset_ + 8)));  // from the 'movi' code
            idx.u32(e.size);
        }
        if (!put(idx.b.data(), idx.size())) return false;
    }
    le32(size, uint32_t(pos_ - (riff_offset_ + 8)));
    return write_at(riff_offset_ + 4, size, 4);
}

bool AviWriter::write_frame(const uint8_t* data, size_t n) {
    if (!file_ || failed_) return false;
    if (!has_format_ || (n && !data) || n > (size_t{1} << 30)) {
        failed_ = true;
        return false;
    }
    const uint64_t chunk = 8 + n + (n & 1);
    const uint64_t count = segment_entries_.size() + 1;
    // What the segment would hold with this frame and its index entries.
    const uint64_t projected =
        pos_ + chunk - riff_offset_ + 32 + 8 * count + (segments_.empty() ? 8 + 16 * count : 0);
    if (projected > segment_limit_ && !segment_entries_.empty()) {
        if (segments_.size() + 2 > kSuperIndexEntries) {
            failed_ = true;
            return false;
        }
        if (!end_segment(false) || !begin_segment()) return false;
    }
    Bytes h;
    h.u32(fourcc(format_.compressed ? "00dc" : "00db"));
    h.u32(uint32_t(n));
    const uint64_t at = pos_;
    if (!put(h.b.data(), h.size()) || !put(data, n)) return false;
    if (n & 1) {
        const uint8_t pad = 0;
        if (!put(&pad, 1)) return false;
    }
    segment_entries_.push_back({at, uint32_t(n)});
    if (n > max_frame_) max_frame_ = uint32_t(n);
    ++total_frames_;
    return true;
}

bool AviWriter::close() {
    if (!file_) return true;
    bool ok = true;
    // A failed write may have left a partial chunk: cut the file back to the last whole
    // frame so that the sizes below describe what is there.
    const uint64_t whole = segment_entries_.empty()
                               ? movi_offset_ + 12
                               : segment_entries_.back().offset + 8 + segment_entries_.back().size +
                                     (segment_entries_.back().size & 1);
    if (failed_ && has_format_) {
        std::fflush(file_);
        if (ftruncate(fileno(file_), static_cast<off_t>(whole)) == 0) {
            pos_ = whole;
            fseeko(file_, static_cast<off_t>(pos_), SEEK_SET);
        }
    }
    clearerr(file_);
    if (!has_format_) ok = write_headers();
    ok = end_segment(true) && ok;
    const bool multi = segments_.size() > 1;
    uint8_t v[4];
    le32(v, first_segment_frames_);
    ok = write_at(avih_offset_ + 16, v, 4) && ok;
    le32(v, max_frame_ + 8);
    ok = write_at(avih_offset_ + 28, v, 4) && ok;
    le32(v, uint32_t(uint64_t(max_frame_) * 1000u / uint64_t(period_)));
    ok = write_at(avih_offset_ + 4, v, 4) && ok;
    if (has_format_) {
        le32(v, uint32_t(total_frames_));
        ok = write_at(strh_offset_ + 32, v, 4) && ok;
    }
    if (multi) {
        Bytes sx;
        sx.u32(fourcc("indx"));
        sx.u32(kSuperIndexBytes);
        sx.u16(4);  // longs per entry
        sx.u8(0);
        sx.u8(0);  // an index of indexes
        sx.u32(uint32_t(segments_.size()));
        sx.u32(fourcc(format_.compressed ? "00dc" : "00db"));
        sx.zeros(12);
        for (const Segment& s : segments_) {
            sx.u64(s.index_offset);
            sx.u32(s.index_size);
            sx.u32(s.frames);
        }
        sx.zeros(8 + kSuperIndexBytes - sx.size());
        ok = write_at(super_index_offset_, sx.b.data(), sx.size()) && ok;
        Bytes od;
        od.u32(fourcc("LIST"));
        od.u32(kOdmlBytes);
        od.u32(fourcc("odml"));
        od.u32(fourcc("dmlh"));
        od.u32(248);
        od.u32(uint32_t(total_frames_));
        od.zeros(244);
        ok = write_at(odml_offset_, od.b.data(), od.size()) && ok;
    }
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    return ok;
}

}  // namespace vel::platform
