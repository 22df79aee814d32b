// OpenRaster archives with libzip: saving the page's layers and reading a file back.
#include "files/openraster.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "compose/blend_modes.h"
#include "compose/merge.h"
#include "engine/page.h"
#include "engine/pixel_rows.h"
#include "files/page_save_options.h"
#include "imaging/line_writer.h"
#include "imaging/picture_io.h"
#include "platform/system.h"

namespace vel::files {

using imaging::FileType;

namespace {

// This is written first, stored uncompressed, as the mimetype entry. When reading, it is checked
// as a prefix of that entry.
constexpr const char* kMimetype = "image/openraster";
// This is the limit on the thumbnail's longer side. Pages smaller than this keep their own size.
constexpr int kThumbnailSide = 256;
// Sides read from an archive never exceed this. A caller's max_side is capped to it as well.
constexpr int kMaxSide = 10000;
// The largest stack.xml and layer PNG read from an archive (uncompressed bytes).
constexpr uint64_t kMaxStackXml = 16u << 20;
// 16u << 20 is 16 MiB for stack.xml, and this is 1 GiB for each layer PNG.
constexpr uint64_t kMaxEntry = 1u << 30;

// The page's PNG save options with only the bit depth overridden: 16 bits for layers, 8 for the
// merged image and the thumbnail.
imaging::WriteOptions png_options(bool sixteen) {
    imaging::WriteOptions opt;
    page_save_png_options(opt);
    opt.sixteen_bit = sixteen;
    return opt;
}

// A layer's pixels as a 16-bit RGBA PNG in memory, row by row from the layer itself.
bool encode_layer(const LayerRecord& layer, std::vector<uint8_t>& png) {
    // Each row is handed to the writer straight from the layer's storage, so no whole-layer copy
    // is made. A failed row or finish fails the whole save.
    auto writer = imaging::open_line_writer_memory(png, FileType::Png, layer.width, layer.height,
                                                   4, png_options(true));
    if (!writer) return false;
    for (int y = 0; y < layer.height; ++y)
        if (!writer->write_row(reinterpret_cast<const uint8_t*>(layer.at(0, y)))) return false;
    return writer->finish();
}

// The composed page as an 8-bit RGBA PNG, and its thumbnail (box averages of the same
// rows), composing one row at a time.
bool encode_composite(std::vector<uint8_t>& merged_png, std::vector<uint8_t>& thumb_png) {
    const Page& pg = page();
    const int w = pg.width, h = pg.height;
    // For a 2048 x 1024 page, scale is 0.125 and the thumbnail is 256 x 128. A 100 x 80 page keeps
    // scale 1 and a 100 x 80 thumbnail.
    const double scale = std::min(1.0, double(kThumbnailSide) / std::max(w, h));
    const int tw = std::max(1, int(w * scale)), th = std::max(1, int(h * scale));
    std::vector<uint16_t> row(static_cast<size_t>(w) * 4);
    std::vector<uint8_t> row8(static_cast<size_t>(w) * 4);
    std::vector<uint64_t> sums(static_cast<size_t>(tw) * th * 4, 0);
    std::vector<uint32_t> counts(static_cast<size_t>(tw) * th, 0);
    std::vector<int> column(static_cast<size_t>(w));
    // Maps each page column to a thumbnail column, computed in 64 bits. With w 2048 and tw 256, x
    // 2047 maps to 255, so each cell averages an 8 x 8 block.
    for (int x = 0; x < w; ++x) column[static_cast<size_t>(x)] = int(int64_t(x) * tw / w);
    auto writer =
        imaging::open_line_writer_memory(merged_png, FileType::Png, w, h, 4, png_options(false));
    if (!writer) return false;
    for (int y = 0; y < h; ++y) {
        // Composes one page row at a time into 16-bit RGBA, so only a row is held rather than the
        // whole composed page.
        compose::merge_rect(row.data(), 0, y, w, 1);
        engine::row_rgba64_to_rgba32(row8.data(), row.data(), static_cast<size_t>(w));
        if (!writer->write_row(row8.data())) return false;
        // Maps the page row to its thumbnail row, the same way as the columns.
        const size_t ty = static_cast<size_t>(int64_t(y) * th / h);
        for (int x = 0; x < w; ++x) {
            const size_t t = ty * static_cast<size_t>(tw) + static_cast<size_t>(column[size_t(x)]);
            for (int c = 0; c < 4; ++c) sums[4 * t + size_t(c)] += row8[4 * size_t(x) + size_t(c)];
            ++counts[t];
        }
    }
    if (!writer->finish()) return false;
    std::vector<uint8_t> thumb(static_cast<size_t>(tw) * th * 4);
    // Gives a rounded mean per channel. For example, 64 samples summing to 8000 give (8000 + 32) /
    // 64 = 125.
    for (size_t t = 0; t < counts.size(); ++t)
        for (int c = 0; c < 4; ++c)
            thumb[4 * t + size_t(c)] =
                counts[t] ? uint8_t((sums[4 * t + size_t(c)] + counts[t] / 2) / counts[t]) : 0;
    const imaging::ImageView view{thumb.data(), tw, th, 4, ptrdiff_t(tw) * 4};
    return imaging::write_picture_memory(thumb_png, FileType::Png, view, png_options(false));
}

// Discarding means an archive abandoned on an early return is never written to the path.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// zip_source_buffer with freep 0 neither copies nor frees `data`. The bytes are read only at
// zip_close, which is why the caller keeps them alive. The source is freed here only when
// zip_file_add refuses it. After a successful add, the archive owns it.
bool add_entry(zip_t* z, const char* name, const std::vector<uint8_t>& data, bool store) {
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    if (!src) return false;
    const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(src);
        return false;
    }
    return zip_set_file_compression(z, static_cast<zip_uint64_t>(index),
                                    store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
}

}  // namespace

// Refuses an empty path, a missing page, or a page size that is not positive.
bool save_openraster(const char* path) {
    const Page& pg = page();
    if (!path || !*path || !pg.exists || pg.width <= 0 || pg.height <= 0) return false;
    Stack stack;
    stack.width = pg.width;
    stack.height = pg.height;
    // Every entry's bytes stay alive until the archive is written.
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<std::string> names;
    // Slot 0 is never saved. Slots without pixels are skipped, and the stack lists the remaining
    // layers in slot order.
    for (int n = 1; n < kLayerSlots; ++n) {
        const LayerRecord& layer = pg.layers[static_cast<size_t>(n)];
        if (!layer.has_pixels() || layer.width <= 0 || layer.height <= 0) continue;
        StackLayer info;
        char buf[32];
        std::snprintf(buf, sizeof buf, "Layer %d", n);
        info.name = n == kBackgroundSlot ? "Background" : buf;
        std::snprintf(buf, sizeof buf, "data/layer%02d.png", n);
        info.src = buf;
        info.visible = layer.visible != 0;
        // Opacity is fixed point out of 256: 256 gives 1.0 and 128 gives 0.5.
        info.opacity = layer.opacity / 256.0;
        info.blend_mode = layer.mode_name[0] ? layer.mode_name : "Normal";
        // The composite op follows the blend mode's name. A mode with no op mapping is written as
        // svg:src-over.
        const char* op = composite_op_for_mode(compose::blend_name_for_code(layer.mode));
        info.composite_op = op ? op : "svg:src-over";
        info.slot = n;
        info.alpha_lock = layer.alpha_lock != 0;
        // blobs and names run in parallel with stack.layers, one element each per saved layer.
        blobs.emplace_back();
        if (!encode_layer(layer, blobs.back())) return false;
        names.push_back(info.src);
        stack.layers.push_back(std::move(info));
    }
    // A page with no saved layer produces no file.
    if (stack.layers.empty()) return false;
    std::vector<uint8_t> merged, thumb;
    if (!encode_composite(merged, thumb)) return false;
    const std::string xml = write_stack_xml(stack);
    const std::vector<uint8_t> xml_bytes(xml.begin(), xml.end());
    const std::vector<uint8_t> mime(kMimetype, kMimetype + std::strlen(kMimetype));

    // libzip writes the archive to a temporary file beside `path` and renames it on close.
    int error = 0;
    // ZIP_TRUNCATE replaces whatever archive already exists at the path.
    ZipPtr z(zip_open(path, ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!z) return false;
    if (!add_entry(z.get(), "mimetype", mime, true) ||
        !add_entry(z.get(), "stack.xml", xml_bytes, false))
        return false;
    for (size_t i = 0; i < blobs.size(); ++i)
        if (!add_entry(z.get(), names[i].c_str(), blobs[i], true)) return false;
    if (!add_entry(z.get(), "mergedimage.png", merged, true) ||
        !add_entry(z.get(), "Thumbnails/thumbnail.png", thumb, true))
        return false;
    if (zip_close(z.get()) != 0) return false;  // z discards the archive
    // A successful zip_close has already freed the handle, so ownership is dropped to keep
    // ZipCloser from discarding it a second time.
    z.release();
    return true;
}

namespace {

// Reads an archive entry whole, refusing one that declares or holds more than `limit`.
bool read_entry(zip_t* z, const std::string& name, uint64_t limit, std::vector<uint8_t>& out) {
    out.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    // st.size is the uncompressed size the entry declares.
    if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > limit)
        return false;
    // A size the compressed bytes could never give (deflate expands at most 1032 to 1) is
    // refused before the memory for it is taken.
    if (!(st.valid & ZIP_STAT_COMP_SIZE) ||
        (st.valid & ZIP_STAT_COMP_METHOD && st.comp_method == ZIP_CM_STORE
             ? st.size != st.comp_size
             : st.size / 1032 > st.comp_size))
        return false;
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) return false;
    out.resize(static_cast<size_t>(st.size));
    // zip_fread is skipped for an empty entry, so an empty entry reads as 0 bytes.
    const zip_int64_t got = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
    // Nothing may follow the declared size.
    uint8_t extra = 0;
    const zip_int64_t more = zip_fread(f, &extra, 1);
    zip_fclose(f);
    // A short read, a read error (-1), or any byte past the declared size fails the read.
    return got == static_cast<zip_int64_t>(out.size()) && more == 0;
}

// Places a decoded PNG (w x h, 16-bit RGBA, from a file of `depth` bits) at (x, y) on a
// canvas-sized layer. Samples of 8 bits or fewer become high bytes (v x 256), and their
// fully transparent pixels (0, 0, 0, 0), as the engine's 8-bit loads make them.
void place(const std::vector<uint16_t>& png, int w, int h, int depth, int x0, int y0,
           LoadedStack& stack, std::vector<uint16_t>& dst) {
    // Offsets may be negative or run past the canvas. Each pixel is tested on its own in 64 bits
    // and dropped when it falls outside.
    const int cw = stack.width, ch = stack.height;
    for (int y = 0; y < h; ++y) {
        const int64_t cy = int64_t(y0) + y;
        if (cy < 0 || cy >= ch) continue;
        for (int x = 0; x < w; ++x) {
            const int64_t cx = int64_t(x0) + x;
            if (cx < 0 || cx >= cw) continue;
            const uint16_t* s = &png[(size_t(y) * size_t(w) + size_t(x)) * 4];
            uint16_t* d = &dst[(size_t(cy) * size_t(cw) + size_t(cx)) * 4];
            if (depth == 16) {
                std::memcpy(d, s, 8);
            } else if ((s[3] >> 8) == 0) {
                std::memset(d, 0, 8);
            } else {
                for (int c = 0; c < 4; ++c) d[c] = uint16_t(s[c] & 0xFF00);
            }
        }
    }
}

// Which slots the layers take: their recorded slots when every layer has a different one
// in 1..63; otherwise 1, 2, ... from the bottom.
bool assign_slots(LoadedStack& out) {
    // For example, recorded slots 3, 1, 5 are kept as they are. Slots 2, 2 are duplicates, so the
    // layers become 1, 2 in file order.
    bool recorded = true;
    bool used[kLayerSlots] = {};
    for (const auto& l : out.layers) {
        if (l.info.slot < 1 || used[l.info.slot]) recorded = false;
        if (l.info.slot >= 1) used[l.info.slot] = true;
    }
    // Numbering from 1 needs one free slot per layer, so a stack with more layers than slots
    // 1..kLayerSlots-1 is refused.
    if (!recorded && out.layers.size() > size_t(kLayerSlots - 1)) return false;
    int next = 1;
    for (auto& l : out.layers) l.slot = recorded ? l.info.slot : next++;
    return true;
}

// A blend_mode name is accepted only when its code maps back to exactly the same name. Otherwise
// the composite op decides, and with neither the mode stays Normal.
void choose_mode(LoadedLayer& l) {
    l.mode = compose::kNormal;
    l.mode_name = "Normal";
    if (!l.info.blend_mode.empty()) {
        const int32_t code = compose::blend_code_for_name(l.info.blend_mode.c_str());
        if (const char* name = compose::blend_name_for_code(code);
            name && l.info.blend_mode == name) {
            l.mode = code;
            l.mode_name = name;
            return;
        }
    }
    if (const char* name = mode_for_composite_op(l.info.composite_op)) {
        l.mode = compose::blend_code_for_name(name);
        l.mode_name = compose::blend_name_for_code(l.mode);
    }
}

// Reads in this order: the optional mimetype, stack.xml, the size and count limits, a memory
// check, then each layer's PNG.
bool read_archive(zip_t* z, LoadedStack& out, int max_side) {
    std::vector<uint8_t> bytes;
    // The mimetype entry, when there is one, must name the format.
    if (zip_name_locate(z, "mimetype", 0) >= 0) {
        if (!read_entry(z, "mimetype", 256, bytes)) return false;
        const std::string mime(bytes.begin(), bytes.end());
        // rfind at position 0 is a prefix test, so trailing bytes after the name still pass.
        if (mime.rfind(kMimetype, 0) != 0) return false;
    }
    if (!read_entry(z, "stack.xml", kMaxStackXml, bytes)) return false;
    Stack stack;
    if (!parse_stack_xml(reinterpret_cast<const char*>(bytes.data()), bytes.size(), stack))
        return false;
    if (stack.width > max_side || stack.height > max_side || stack.layers.empty() ||
        stack.layers.size() > size_t(kLayerSlots - 1))
        return false;
    out.width = stack.width;
    out.height = stack.height;
    // Every layer is held canvas-sized at 8 bytes a pixel until the page takes them.
    const uint64_t layer_bytes = uint64_t(stack.width) * uint64_t(stack.height) * 8;
    if (layer_bytes * stack.layers.size() > platform::backable_bytes()) return false;
    std::vector<uint16_t> png;
    for (StackLayer& info : stack.layers) {
        LoadedLayer l;
        l.info = std::move(info);
        if (!read_entry(z, l.info.src, kMaxEntry, bytes)) return false;
        int w = 0, h = 0, depth = 0;
        if (!imaging::read_png_rgba16_memory(bytes.data(), bytes.size(), png, &w, &h, &depth,
                                             max_side))
            return false;
        // Holds layer_bytes / 2 uint16 samples, zeroed so that canvas areas the PNG does not cover
        // stay transparent.
        l.pixels.assign(size_t(layer_bytes / 2), 0);
        place(png, w, h, depth, l.info.x, l.info.y, out, l.pixels);
        choose_mode(l);
        // For example, opacity 0.5 gives 128.5, which becomes 128, and 1.0 gives 256. Values
        // outside 0..1 are clamped.
        l.opacity = uint16_t(std::clamp(int(l.info.opacity * 256.0 + 0.5), 0, 256));
        out.layers.push_back(std::move(l));
    }
    return assign_slots(out);
}

// If the open fails, the source is freed here. Once open, the archive owns the source and
// zip_discard releases both. On failure `out` is reset to empty.
bool read_from_source(zip_source_t* src, LoadedStack& out, int max_side) {
    zip_error_t error;
    zip_error_init(&error);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!z) {
        zip_source_free(src);
        return false;
    }
    bool ok = false;
    try {
        // A caller's larger max_side is lowered to 10000.
        ok = read_archive(z, out, std::min(max_side, kMaxSide));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    zip_discard(z);
    if (!ok) out = LoadedStack{};
    return ok;
}

}  // namespace

// The buffer source is created with freep 0, so `bytes` is neither copied nor freed and must stay
// valid for the whole read.
bool read_openraster_memory(const uint8_t* bytes, size_t n, LoadedStack& out, int max_side) {
    out = LoadedStack{};
    if (!bytes || n == 0) return false;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes, n, 0, &error);
    zip_error_fini(&error);
    return src && read_from_source(src, out, max_side);
}

bool read_openraster(const char* path, LoadedStack& out) {
    out = LoadedStack{};
    if (!path || !*path) return false;
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 select the whole file.
    zip_source_t* src = zip_source_file_create(path, 0, -1, &error);
    zip_error_fini(&error);
    return src && read_from_source(src, out, kMaxSide);
}

}  // namespace vel::files
