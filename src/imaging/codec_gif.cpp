// GIF through giflib. Reading takes the first picture shown: the image blocks up to the
// first one held for a delay, composed on the logical screen (pixels no block covers get
// alpha 0). Writing is one 8-bit frame after
// quantisation (quantise.h), or an already indexed picture.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "imaging/codec_internal.h"
#include "imaging/quantise.h"

namespace vel::imaging::detail {

namespace {

struct GifMemory {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int gif_read_memory(GifFileType* gif, GifByteType* out, int len) {
    auto* m = static_cast<GifMemory*>(gif->UserData);
    if (len <= 0) return 0;
    const size_t got = std::min(static_cast<size_t>(len), m->size - m->pos);
    std::memcpy(out, m->data + m->pos, got);
    m->pos += got;
    return static_cast<int>(got);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

bool gif_error(const char* what, int code) {
    const char* text = GifErrorString(code);
    return fail_str(std::string("GIF: ") + what + (text ? std::string(": ") + text : ""));
}

// The graphic control of the next image block: transparent index, disposal and delay.
struct BlockControl {
    int transparent = -1;
    int disposal = 0;
    int delay = 0;  // hundredths of a second
};

bool read_extension(GifFileType* gif, BlockControl* control) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
        return gif_error("bad extension", gif->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        control->transparent = (ext[1] & 1) ? ext[4] : -1;
        control->disposal = (ext[1] >> 2) & 7;
        control->delay = ext[2] | (ext[3] << 8);
    }
    while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
            return gif_error("bad extension", gif->Error);
    }
    return true;
}

// Draws the image block just described (gif->Image) onto the canvas: its pixels at its
// place, transparent ones leaving the canvas as it is.
bool draw_block(GifFileType* gif, Picture& canvas, int want_bpp, int transparent) {
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    uint8_t pal[256][3] = {};
    if (map && map->Colors)
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            pal[i][0] = map->Colors[i].Red;
            pal[i][1] = map->Colors[i].Green;
            pal[i][2] = map->Colors[i].Blue;
        }
    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int start = d.Interlace ? kStart[pass] : 0;
        const int step = d.Interlace ? kStep[pass] : 1;
        for (int fy = start; fy < d.Height; fy += step) {
            if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR)
                return gif_error("truncated or corrupt picture data", gif->Error);
            const int y = d.Top + fy;
            if (y < 0 || y >= canvas.height) continue;
            uint8_t* row = canvas.pixels.data() + static_cast<size_t>(y) * canvas.width * want_bpp;
            for (int fx = 0; fx < d.Width; ++fx) {
                const int x = d.Left + fx;
                if (x < 0 || x >= canvas.width) continue;
                const int idx = line[fx];
                if (idx == transparent) continue;
                uint8_t* px = row + static_cast<size_t>(x) * want_bpp;
                px[0] = pal[idx][0];
                px[1] = pal[idx][1];
                px[2] = pal[idx][2];
                if (want_bpp == 4) px[3] = 255;
            }
        }
    }
    return true;
}

// The part of the canvas a block covers: x, y, width, height (clipped to the canvas).
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

Area block_area(const GifImageDesc& d, const Picture& canvas) {
    Area a;
    a.x = std::clamp(d.Left, 0, canvas.width);
    a.y = std::clamp(d.Top, 0, canvas.height);
    a.w = std::clamp(d.Left + d.Width, 0, canvas.width) - a.x;
    a.h = std::clamp(d.Top + d.Height, 0, canvas.height) - a.y;
    return a;
}

void copy_area(const Picture& from, Picture& to, const Area& a, int bpp) {
    for (int y = a.y; y < a.y + a.h; ++y) {
        const size_t at = (static_cast<size_t>(y) * from.width + a.x) * bpp;
        std::memcpy(to.pixels.data() + at, from.pixels.data() + at, static_cast<size_t>(a.w) * bpp);
    }
}

// Reads the first picture a viewer shows: the image blocks up to and including the first
// one that is held for a while (a delay above zero), each drawn over the ones before it.
// Between them the disposal of the block before applies: 2 clears its area (alpha 0, black
// in RGB), 3 brings back what was under it. Pixels no block covers have alpha 0.
bool gif_read(const uint8_t* p, size_t n, Picture* out, int want_bpp, int max_side,
              PictureInfo* info) {
    if (n < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0))
        return fail("not a GIF file");
    GifMemory mem{p, n, 0};
    int err = 0;
    GifCloser file{DGifOpen(&mem, gif_read_memory, &err)};
    GifFileType* gif = file.gif;
    if (!gif) return gif_error("cannot open", err);
    BlockControl control;
    bool drawn = false;  // at least one block is on the canvas
    Picture saved;       // the canvas under a block that restores it afterwards
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            // Many still pictures lack the closing trailer: what is drawn stands.
            if (drawn && mem.pos >= mem.size) return true;
            return gif_error("corrupt file", gif->Error);
        }
        if (record == TERMINATE_RECORD_TYPE) {
            if (drawn) return true;
            return fail("GIF: no picture in the file");
        }
        if (record == EXTENSION_RECORD_TYPE) {
            if (!read_extension(gif, &control)) return false;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return gif_error("bad frame", gif->Error);
        const GifImageDesc& d = gif->Image;
        const int canvas_w = gif->SWidth > 0 ? gif->SWidth : d.Width;
        const int canvas_h = gif->SHeight > 0 ? gif->SHeight : d.Height;
        if (info) {
            info->type = FileType::Gif;
            info->width = canvas_w;
            info->height = canvas_h;
            return true;
        }
        if (d.Width <= 0 || d.Height <= 0 || d.Width > max_side || d.Height > max_side)
            return check_size(d.Width, d.Height, max_side) && fail("GIF: bad frame size");
        if (!drawn && !allocate_picture(*out, canvas_w, canvas_h, want_bpp, max_side)) return false;
        const Area area = block_area(d, *out);
        if (control.disposal == 3) {
            if (saved.empty()) saved = *out;
            copy_area(*out, saved, area, want_bpp);
        }
        if (!draw_block(gif, *out, want_bpp, control.transparent)) return false;
        drawn = true;
        if (control.delay > 0) return true;
        if (control.disposal == 2) {
            for (int y = area.y; y < area.y + area.h; ++y)
                std::memset(
                    out->pixels.data() + (static_cast<size_t>(y) * out->width + area.x) * want_bpp,
                    0, static_cast<size_t>(area.w) * want_bpp);
        } else if (control.disposal == 3) {
            copy_area(saved, *out, area, want_bpp);
        }
        control = BlockControl{};
    }
}

int gif_write_sink(GifFileType* gif, const GifByteType* data, int len) {
    auto* sink = static_cast<Sink*>(gif->UserData);
    return len >= 0 && sink->write(data, static_cast<size_t>(len)) ? len : 0;
}

}  // namespace

bool gif_info(const uint8_t* p, size_t n, PictureInfo& info) {
    return gif_read(p, n, nullptr, 4, INT32_MAX, &info);
}

bool gif_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    const bool ok = gif_read(p, n, &out, want_bpp, max_side, nullptr);
    if (!ok) out = Picture{};
    return ok;
}

bool gif_encode_indexed(Sink& sink, const uint8_t* indices, ptrdiff_t stride, int width, int height,
                        const uint32_t* palette, int colors, int transparent) {
    if (!indices || !palette || width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
        colors < 1 || colors > 256 || stride < width)
        return fail("bad GIF operand");
    int bits = 1;
    while ((1 << bits) < colors) ++bits;
    GifColorType table[256] = {};
    for (int i = 0; i < colors; ++i) {
        table[i].Red = static_cast<GifByteType>(palette[i]);
        table[i].Green = static_cast<GifByteType>(palette[i] >> 8);
        table[i].Blue = static_cast<GifByteType>(palette[i] >> 16);
    }
    ColorMapObject* map = GifMakeMapObject(1 << bits, table);
    if (!map) return fail("out of memory");
    int err = 0;
    GifFileType* gif = EGifOpen(&sink, gif_write_sink, &err);
    if (!gif) {
        GifFreeMapObject(map);
        return gif_error("cannot write", err);
    }
    bool ok = true;
    if (transparent >= 0 && transparent < colors) {
        EGifSetGifVersion(gif, true);
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR &&
             EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
    } else {
        ok = EGifPutScreenDesc(gif, width, height, bits, 0, map) != GIF_ERROR;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    // giflib masks the line it is given in place: hand it a copy, never the caller's rows.
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        std::memcpy(line.data(), indices + stride * y, line.size());
        ok = EGifPutLine(gif, line.data(), width) != GIF_ERROR;
    }
    const int code = gif->Error;
    if (EGifCloseFile(gif, &err) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    return ok || gif_error("cannot write", code ? code : err);
}

bool gif_encode(Sink& sink, const ImageView& img, const WriteOptions&) {
    if (!img.valid() || (img.bpp != 3 && img.bpp != 4)) return fail("bad GIF operand");
    if (img.width > 65535 || img.height > 65535) return fail("picture too large for GIF");
    std::vector<uint8_t> indices(static_cast<size_t>(img.width) * img.height);
    bool has_clear = false;
    if (img.bpp == 4)
        for (int y = 0; y < img.height && !has_clear; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.row(y)[4 * x + 3] < 128) {
                    has_clear = true;
                    break;
                }
    uint32_t palette[256] = {};
    int used = 0;
    QuantiseOptions q;
    q.max_colors = has_clear ? 255 : 256;
    if (!quantise_to_8bit(img, indices.data(), img.width, palette, &used, q))
        return fail("cannot quantise the picture");
    int transparent = -1;
    if (has_clear) {
        transparent = used;
        palette[used++] = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.row(y)[4 * x + 3] < 128)
                    indices[static_cast<size_t>(y) * img.width + x] =
                        static_cast<uint8_t>(transparent);
    }
    return gif_encode_indexed(sink, indices.data(), img.width, img.width, img.height, palette, used,
                              transparent);
}

}  // namespace vel::imaging::detail
