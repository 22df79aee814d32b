// The page savers: merge a row, convert it, hand it to the format's line writer.
#include "files/page_save.h"

#include <strings.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "compose/merge.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "engine/workers.h"
#include "files/page_save_options.h"
#include "imaging/line_writer.h"

namespace vel::files {

using imaging::FileType;
using imaging::WriteOptions;

namespace {

bool is_ext(const char* extension, const char* wanted) {
    return extension && strcasecmp(extension, wanted) == 0;
}

WriteOptions line_options(FileType type, int dpi) {
    WriteOptions opt;
    opt.has_resolution = type != FileType::Tga;
    opt.resolution = imaging::resolution_for_dpi(type, dpi);  // unrounded
    opt.jpeg_quality = 97;
    opt.jpeg_no_subsampling = true;
    page_save_png_options(opt);
    return opt;
}

enum class RowKind { Rgb24, Rgba32, Rgba64 };

// Rows the composing thread may run ahead of the line writer.
constexpr int kRingRows = 8;

// Converts a merged 16-bit row into the row the line writer takes; 16-bit rows go as they are.
const uint8_t* writer_row(RowKind kind, const uint16_t* merged, uint8_t* row8, size_t w) {
    if (kind == RowKind::Rgb24) engine::row_rgba64_to_rgb24(row8, merged, w);
    else if (kind == RowKind::Rgba32) engine::row_rgba64_to_rgba32(row8, merged, w);
    else return reinterpret_cast<const uint8_t*>(merged);
    return row8;
}

// A ring of kRingRows merged rows between a composing thread and the writing thread. The
// composer waits while the ring is full, the writer while it is empty; each wakes the other
// only when that one sleeps.
class RowRing {
public:
    explicit RowRing(size_t width) : width_(width) {}
    bool allocate() {
        try {
            store_.resize(width_ * 4 * kRingRows);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    uint16_t* slot(int i) { return store_.data() + size_t(i % kRingRows) * width_ * 4; }
    // Composer: waits for room for row i; false once the writer has given up.
    bool wait_room(int i) {
        std::unique_lock<std::mutex> hold(lock_);
        while (!stop_ && i - consumed_ >= kRingRows) {
            composer_waits_ = true;
            wake_composer_.wait(hold);
            composer_waits_ = false;
        }
        return !stop_;
    }
    void produced(int count) {
        std::lock_guard<std::mutex> hold(lock_);
        produced_ = count;
        if (writer_waits_) wake_writer_.notify_one();
    }
    // Writer: waits for row i.
    void wait_row(int i) {
        std::unique_lock<std::mutex> hold(lock_);
        while (produced_ <= i) {
            writer_waits_ = true;
            wake_writer_.wait(hold);
            writer_waits_ = false;
        }
    }
    void consumed(int count) {
        std::lock_guard<std::mutex> hold(lock_);
        consumed_ = count;
        if (composer_waits_) wake_composer_.notify_one();
    }
    void stop() {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
        wake_composer_.notify_one();
    }

private:
    size_t width_;
    std::vector<uint16_t> store_;
    std::mutex lock_;
    std::condition_variable wake_composer_, wake_writer_;
    int produced_ = 0, consumed_ = 0;
    bool composer_waits_ = false, writer_waits_ = false, stop_ = false;
};

bool save_rows(const char* path, FileType type, int dpi, RowKind kind) {
    const Page& pg = page();
    if (!pg.exists || pg.width <= 0 || pg.height <= 0 || !path || !*path) return false;
    const size_t w = static_cast<size_t>(pg.width);
    std::vector<uint8_t> row8;
    RowRing ring(w);
    try {
        if (kind != RowKind::Rgba64) row8.resize(w * (kind == RowKind::Rgb24 ? 3 : 4));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ring.allocate()) return false;
    WriteOptions opt = line_options(type, dpi);
    opt.sixteen_bit = kind == RowKind::Rgba64;
    const int bpp = kind == RowKind::Rgb24 ? 3 : 4;
    std::unique_ptr<imaging::LineWriter> writer =
        imaging::open_line_writer(path, type, pg.width, pg.height, bpp, opt);
    if (!writer) return false;
    const bool bottom_up = type == FileType::Bmp;
    const int height = pg.height;
    auto row_y = [&](int i) { return bottom_up ? height - 1 - i : i; };
    // With more than one worker, a thread of its own merges rows while this one converts and
    // encodes them: both halves of a save run at once. Rows stay in order and are the same
    // bytes either way.
    std::thread composer;
    if (workers::count() > 1) {
        try {
            composer = std::thread([&] {
                for (int i = 0; i < height; ++i) {
                    if (!ring.wait_room(i)) return;
                    compose::merge_rect(ring.slot(i), 0, row_y(i), pg.width, 1);
                    ring.produced(i + 1);
                }
            });
        } catch (const std::system_error&) {
            // no thread: compose here, row by row
        }
    }
    const bool overlapped = composer.joinable();
    bool ok = true;
    for (int i = 0; i < height && ok; ++i) {
        if (overlapped) ring.wait_row(i);
        else compose::merge_rect(ring.slot(i), 0, row_y(i), pg.width, 1);
        ok = writer->write_row(writer_row(kind, ring.slot(i), row8.data(), w));
        if (overlapped) ring.consumed(i + 1);
    }
    if (overlapped) {
        ring.stop();
        composer.join();
    }
    return ok && writer->finish();
}

}  // namespace

bool save_page_rgb24(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".bmp")) return save_rows(path, FileType::Bmp, dpi, RowKind::Rgb24);
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgb24);
    if (is_ext(extension, ".jpg")) return save_rows(path, FileType::Jpeg, dpi, RowKind::Rgb24);
    return false;
}

bool save_page_rgba32(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgba32);
    if (is_ext(extension, ".tga")) return save_rows(path, FileType::Tga, dpi, RowKind::Rgba32);
    if (is_ext(extension, ".tif")) return save_rows(path, FileType::Tiff, dpi, RowKind::Rgba32);
    return false;
}

bool save_page_rgba64(const char* path, const char* extension, int dpi) {
    if (is_ext(extension, ".png")) return save_rows(path, FileType::Png, dpi, RowKind::Rgba64);
    if (is_ext(extension, ".tif")) return save_rows(path, FileType::Tiff, dpi, RowKind::Rgba64);
    return false;
}

}  // namespace vel::files
