// Writes the harnesses' seed corpus with the engine's own writers:
//   fuzz_make_seeds DIR   (makes DIR/<harness>/seed_*).
// The committed corpus under fuzz/corpus was made with it; run it again after a format
// change and commit what changed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "history/rle_codec.h"
#include "imaging/deflate.h"
#include "imaging/dib.h"
#include "imaging/effect_script.h"
#include "imaging/picture_io.h"
#include "velcore.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void save(const fs::path& dir, const std::string& name, const Bytes& b) {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes pixels(int w, int h, int bpp, uint32_t seed) {
    Bytes v(size_t(w) * h * bpp);
    for (auto& b : v) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return v;
}

void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The tablet harness's operation byte for an event of type index t and code index c.
uint8_t event_op(int t, int c) {
    for (int op = 0; op < 128; ++op)
        if (op % 5 == t && (op >> 3) % 12 == c) return static_cast<uint8_t>(op);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vel::imaging;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];

    // Pictures: every type the writers make, small.
    Bytes rgba = pixels(5, 3, 4, 1);
    const ImageView img{rgba.data(), 5, 3, 4, 20};
    const FileType types[] = {FileType::Bmp, FileType::Gif, FileType::Jpeg, FileType::Png,
                              FileType::Pcx, FileType::Tiff, FileType::Tga, FileType::Psd,
                              FileType::Webp};
    for (FileType t : types) {
        Bytes out;
        WriteOptions opt;
        opt.has_resolution = t != FileType::Gif;
        opt.resolution = resolution_for_dpi(t, 150);
        if (write_picture_memory(out, t, img, opt))
            save(root / "picture", std::string("seed_") + file_type_name(t), out);
    }
    Bytes rgb = pixels(4, 4, 3, 2);
    Bytes png_rgb;
    write_picture_memory(png_rgb, FileType::Png, ImageView{rgb.data(), 4, 4, 3, 12});
    save(root / "picture", "seed_PNG_rgb", png_rgb);

    // WebP: lossy and lossless, with and without alpha.
    for (bool lossless : {false, true})
        for (int bpp : {3, 4}) {
            Bytes px = pixels(6, 5, bpp, 11u + unsigned(bpp));
            WriteOptions opt;
            opt.webp_lossless = lossless;
            Bytes out;
            if (write_picture_memory(out, FileType::Webp,
                                     ImageView{px.data(), 6, 5, bpp, ptrdiff_t(6 * bpp)}, opt))
                save(root / "webp", std::string("seed_") + (lossless ? "lossless" : "lossy") +
                                        std::to_string(bpp),
                     out);
        }

    // OpenRaster: a page of two small layers saved by the engine, and a stack.xml alone.
    {
        VEL_CreateImage(nullptr, 3, 2, 8, 0);
        VEL_CreateLayer(1, 3, 2);
        VEL_CreateLayer(2, 3, 2);
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_SetLayerOptions(2, 1, 0, 50, "Multiply");
        const fs::path ora = fs::temp_directory_path() / "velcore-seed.ora";
        if (VEL_SavePageToOpenRaster(ora.c_str())) {
            std::ifstream in(ora, std::ios::binary);
            save(root / "openraster", "seed_page",
                 Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            fs::remove(ora);
        }
        VEL_DeleteImage();
        const std::string xml =
            "<?xml version='1.0'?><image w='4' h='3'><stack><stack visibility='hidden'>"
            "<layer src='a.png' x='-1' y='2' opacity='0.25' composite-op='svg:screen'/></stack>"
            "<layer name='b &amp; c&#x41;' src='b.png' vel:slot='5' vel:alpha-lock='1'/>"
            "</stack></image>";
        save(root / "openraster", "seed_stack_xml", Bytes(xml.begin(), xml.end()));
    }

    // Clipboard bitmaps: 24 and 32 bits, bottom-up and top-down.
    for (int bits : {24, 32}) {
        Bytes dib(dib_size(5, 3, bits));
        dib.resize(rgba_to_dib(img, bits, dib.data(), dib.size()));
        save(root / "dib", "seed_" + std::to_string(bits), dib);
        const int32_t h = -3;  // the height field: negative means rows run top-down
        std::memcpy(dib.data() + 8, &h, 4);
        save(root / "dib", "seed_" + std::to_string(bits) + "_topdown", dib);
    }

    // Run-length lines: count, page width, row, layer width and mode bytes, then a line.
    {
        std::vector<uint16_t> line(12 * 4);
        for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint16_t>((i / 12) << 12);
        Bytes enc(line.size() / 4 * 5);
        enc.resize(vel::history::encode_rgba(line.data(), enc.data(), 12));
        Bytes seed = {12, 11, 2, 9, 1};
        seed.insert(seed.end(), enc.begin(), enc.end());
        save(root / "rle", "seed_rgba", seed);
        Bytes menc(24);
        menc.resize(vel::history::encode_mask(line.data(), menc.data(), 12));
        Bytes mseed = {12, 11, 3, 11, 1};
        mseed.insert(mseed.end(), menc.begin(), menc.end());
        save(root / "rle", "seed_mask", mseed);
    }

    // Compressed layers: page and layer sizes, layer number and shortening bytes, then
    // a deflate stream of a page-sized and of a layer-sized image.
    for (int layer : {2, 3}) {
        const int w = 4, h = 3, lw = 6, lh = 2;
        Bytes image = pixels(layer == 2 ? w : lw, layer == 2 ? h : lh, 4, 3);
        Bytes z(deflate_bound(image.size()));
        z.resize(deflate_buffer(image.data(), image.size(), z.data(), z.size(), 6));
        Bytes seed = {uint8_t(w - 1), uint8_t(h - 1), uint8_t(lw - 1), uint8_t(lh - 1),
                      uint8_t(layer), 0};
        seed.insert(seed.end(), z.begin(), z.end());
        save(root / "layer_compressed", "seed_layer" + std::to_string(layer), seed);
    }

    // Effect scripts: each effect once, and all three in one script.
    const int32_t effects[][3] = {{5, 3, 11}, {21, 4, 50}, {51, 3, 30}};
    EffectRunner all;
    for (const auto& e : effects) {
        EffectRunner one;
        one.set_value(one.add_effect(e[0]), e[1], e[2]);
        all.set_value(all.add_effect(e[0]), e[1], e[2]);
        EffectScript s;
        s.assign(EffectScriptHeader{7, 5, 0xFF204060u, 1}, one);
        save(root / "effect_script", "seed_effect" + std::to_string(e[0]), s.serialize());
    }
    EffectScript s;
    s.assign(EffectScriptHeader{6, 6, 0x80FFFFFFu, 3}, all);
    save(root / "effect_script", "seed_all", s.serialize());

    // Pen input: layout, start state, queue size, pressure axis, then a short stroke.
    {
        Bytes t;
        put32(t, 0); put32(t, 9999); put32(t, 0); put32(t, 9999);  // x and y ranges
        t.push_back(3); t.push_back(3);                             // screen 960 x 540
        put32(t, 0); put32(t, 0); put32(t, 0); t.push_back(0);      // pen away
        t.push_back(1); t.push_back(65);                            // queue of 64
        put32(t, 0); put32(t, 1023);                                // pressure axis
        const uint8_t key_pen = event_op(1, 6), syn = event_op(0, 0);
        const uint8_t ax = event_op(2, 2), ay = event_op(2, 3), ap = event_op(2, 4);
        t.push_back(key_pen); put32(t, 1); t.push_back(syn); put32(t, 0);
        for (int i = 0; i < 4; ++i) {
            t.push_back(ax); put32(t, 1000 + 500 * i);
            t.push_back(ay); put32(t, 2000 + 300 * i);
            t.push_back(ap); put32(t, 200 * i);
            t.push_back(syn); put32(t, 0);
        }
        t.push_back(event_op(0, 1)); put32(t, 0);                   // dropped events
        t.push_back(ax); put32(t, 7);
        t.push_back(syn); put32(t, 0);
        t.push_back(205); put32(t, 5); put32(t, 6); put32(t, 7); t.push_back(1);  // resync
        t.push_back(220); t.push_back(66); t.push_back(1);          // take 64
        t.push_back(250); t.push_back(5);                           // engine reads
        save(root / "tablet", "seed_stroke", t);
    }
    return 0;
}
