// Plumbing shared by the codecs: failure text, byte sinks, whole-file reading and the size
// checks made before pixel memory is obtained.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "imaging/codec_internal.h"

namespace vel::imaging {

namespace {
// Each thread keeps its own last failure text; the pointer picture_error returns stays valid until
// the next failure on that thread.
thread_local std::string g_error;
}

const char* picture_error() {
    return g_error.c_str();
}

namespace detail {

// Always returns false, so callers write return fail(...) or ok || fail(...); a null reason is
// stored as "failed".
bool fail(const char* why) {
    g_error = why ? why : "failed";
    return false;
}

bool fail_str(const std::string& why) {
    g_error = why;
    return false;
}

namespace {

// Writes into a temporary file beside `path` and renames it to `path` on commit, so that a
// failed or abandoned write leaves neither a partial file nor a damaged earlier one.
class FileSink final : public Sink {
public:
    FileSink(FILE* f, std::string temp, std::string path)
        : f_(f), temp_(std::move(temp)), path_(std::move(path)) {}
    // Reached without commit, the temporary file is closed and deleted; commit nulls f_, so
    // nothing is removed afterwards.
    ~FileSink() override {
        if (f_) {
            std::fclose(f_);
            std::remove(temp_.c_str());
        }
    }
    bool write(const void* data, size_t n) override {
        if (!good_) return false;
        // A failed write leaves good_ false for good: every later write, seek and read fails.
        if (n && std::fwrite(data, 1, n, f_) != n) good_ = false;
        if (good_) {
            pos_ += n;
            // size_ is the furthest byte written, so seeking back to patch a header does not
            // shrink it.
            if (pos_ > size_) size_ = pos_;
        }
        return good_;
    }
    bool seek(uint64_t pos) override {
        if (!good_ || fseeko(f_, static_cast<off_t>(pos), SEEK_SET) != 0) return good_ = false;
        pos_ = pos;
        return true;
    }
    uint64_t tell() const override { return pos_; }
    uint64_t size() const override { return size_; }
    size_t read(void* data, size_t n) override {
        // Reading after writing needs a positioning call in between.
        if (!good_ || fseeko(f_, static_cast<off_t>(pos_), SEEK_SET) != 0) return 0;
        const size_t got = std::fread(data, 1, n, f_);
        pos_ += got;
        // Switching from reading back to writing needs a positioning call.
        fseeko(f_, static_cast<off_t>(pos_), SEEK_SET);
        return got;
    }
    bool commit() override {
        if (!f_) return false;
        // Buffered data may only fail to reach the disk at flush or close, so both are checked;
        // any failure leaves the target path untouched and removes the temporary file.
        const bool flushed = std::fflush(f_) == 0;
        const bool closed = std::fclose(f_) == 0;
        f_ = nullptr;
        if (good_ && flushed && closed && std::rename(temp_.c_str(), path_.c_str()) == 0)
            return true;
        std::remove(temp_.c_str());
        return false;
    }

private:
    FILE* f_;
    std::string temp_;
    std::string path_;
    uint64_t pos_ = 0;
    uint64_t size_ = 0;
    bool good_ = true;
};

class MemorySink final : public Sink {
public:
    // The vector is emptied at once; writing after a seek past its end grows it and fills the gap
    // with zeros.
    explicit MemorySink(std::vector<uint8_t>& out) : out_(out) { out_.clear(); }
    bool write(const void* data, size_t n) override {
        try {
            const size_t end = pos_ + n;
            if (end > out_.size()) out_.resize(end);
            if (n) std::memcpy(out_.data() + pos_, data, n);
            pos_ = end;
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    bool seek(uint64_t pos) override {
        pos_ = static_cast<size_t>(pos);
        return true;
    }
    uint64_t tell() const override { return pos_; }
    uint64_t size() const override { return out_.size(); }
    size_t read(void* data, size_t n) override {
        if (pos_ >= out_.size()) return 0;
        const size_t got = std::min(n, out_.size() - pos_);
        std::memcpy(data, out_.data() + pos_, got);
        pos_ += got;
        return got;
    }
    bool commit() override { return true; }

private:
    std::vector<uint8_t>& out_;
    size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<Sink> open_file_sink(const char* path) {
    if (!path || !*path) {
        fail("no file path");
        return nullptr;
    }
    // The temporary file lies in the target's directory, so the rename never crosses
    // file systems. It gets the permissions a newly created file would get.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        fail_str(std::string("cannot create ") + path);
        return nullptr;
    }
    // umask can only be read by setting it, so it is set and put back; with a mask of 022 the file
    // gets 0644 instead of mkstemp's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // w+b lets the sink read back what it has written.
    FILE* f = fdopen(fd, "w+b");
    if (!f) {
        // fdopen failed, so the descriptor is still owned here and must be closed.
        close(fd);
        std::remove(temp.c_str());
        fail_str(std::string("cannot create ") + path);
        return nullptr;
    }
    return std::make_unique<FileSink>(f, std::move(temp), path);
}

std::unique_ptr<Sink> open_memory_sink(std::vector<uint8_t>& out) {
    return std::make_unique<MemorySink>(out);
}

// Reads at most limit bytes from the start: a 10 MB file with a 1 MB limit gives its first
// megabyte and true. file_size reports the full size even when reading fails, and files larger
// than 2 GiB are refused.
bool read_file_bytes(const char* path, std::vector<uint8_t>& out, size_t limit,
                     uint64_t* file_size) {
    out.clear();
    if (file_size) *file_size = 0;
    if (!path || !*path) return fail("no file path");
    FILE* f = std::fopen(path, "rb");
    if (!f) return fail_str(std::string("cannot open ") + path);
    bool ok = false;
    if (fseeko(f, 0, SEEK_END) == 0) {
        const off_t size = ftello(f);
        constexpr off_t kMaxFile = off_t{1} << 31;
        if (file_size && size >= 0) *file_size = static_cast<uint64_t>(size);
        if (size >= 0 && size <= kMaxFile && fseeko(f, 0, SEEK_SET) == 0) {
            try {
                out.resize(std::min(static_cast<size_t>(size), limit));
                ok = std::fread(out.data(), 1, out.size(), f) == out.size();
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    }
    std::fclose(f);
    if (!ok) {
        out.clear();
        return fail_str(std::string("cannot read ") + path);
    }
    return true;
}

// Sizes of zero or less fail first; otherwise a side above max_side fails with a message such as
// "picture of 70000x10 exceeds the limit of 65535 pixels per side".
bool check_size(int64_t width, int64_t height, int max_side) {
    if (width <= 0 || height <= 0) return fail("picture has no pixels");
    if (width > max_side || height > max_side)
        return fail_str("picture of " + std::to_string(width) + "x" + std::to_string(height) +
                        " exceeds the limit of " + std::to_string(max_side) + " pixels per side");
    return true;
}

namespace {
// Per thread, the largest pixel buffer requested since the last reset.
thread_local uint64_t g_largest_allocation = 0;
}

uint64_t largest_picture_allocation() {
    return g_largest_allocation;
}

void reset_largest_picture_allocation() {
    g_largest_allocation = 0;
}

bool data_can_hold(uint64_t available, uint64_t pixel_bytes, bool run_length, uint64_t longest_run,
                   uint64_t run_cost) {
    // For run-length data each run_cost bytes yield at most longest_run pixel bytes, so the
    // minimum is ceil(pixel_bytes / longest_run) x run_cost: 1000 pixel bytes with runs up to 255
    // at 2 bytes each need 4 x 2 = 8.
    const uint64_t needed =
        run_length ? (pixel_bytes + longest_run - 1) / longest_run * run_cost : pixel_bytes;
    if (available < needed)
        return fail_str("file too short for its picture: " + std::to_string(needed) +
                        " bytes of pixel data needed, " + std::to_string(available) + " present");
    return true;
}

bool allocate_picture(Picture& out, int64_t width, int64_t height, int bpp, int max_side) {
    // out is emptied first so every failure leaves an empty picture.
    out = Picture{};
    if (!check_size(width, height, max_side)) return false;
    const uint64_t bytes =
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bpp);
    // Dividing back detects a wrapped product; pictures above 2^40 bytes are refused.
    if (bytes / static_cast<uint64_t>(bpp) / static_cast<uint64_t>(width) !=
            static_cast<uint64_t>(height) ||
        bytes > (uint64_t{1} << 40))
        return fail("picture too large");
    // Recorded before the allocation, so a request that then fails still counts.
    if (bytes > g_largest_allocation) g_largest_allocation = bytes;
    try {
        // Pixels are zeroed, so anything a decoder never writes stays 0, alpha included.
        out.pixels.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        out = Picture{};
        return fail("out of memory for the picture");
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.bpp = bpp;
    return true;
}

// Any want_bpp other than 4 writes 3-byte pixels, dropping alpha.
void copy_rgba_row(const uint8_t* rgba, uint8_t* dst, int width, int want_bpp) {
    if (want_bpp == 4) {
        std::memcpy(dst, rgba, static_cast<size_t>(width) * 4);
        return;
    }
    for (int x = 0; x < width; ++x) {
        dst[3 * x] = rgba[4 * x];
        dst[3 * x + 1] = rgba[4 * x + 1];
        dst[3 * x + 2] = rgba[4 * x + 2];
    }
}

}  // namespace detail
}  // namespace vel::imaging
