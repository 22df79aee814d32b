// WebP through Debian's libwebp: the simple decoding and encoding interfaces, lossy or
// lossless, with or without alpha. Animated files are refused (the simple decoder reads
// still pictures only).
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>

#include "imaging/codec_internal.h"

namespace vel::imaging::detail {

namespace {

// Checks the header, reporting any failure through fail(). A stream libwebp cannot parse is
// refused, and so is an animated one, so the decode and info paths only ever see a still picture.
bool webp_features(const uint8_t* p, size_t n, WebPBitstreamFeatures& f) {
    // Fewer than 12 bytes cannot hold the RIFF header (tag, size and "WEBP"), so such input is
    // refused before libwebp is asked.
    if (n < 12 || WebPGetFeatures(p, n, &f) != VP8_STATUS_OK) return fail("not a WebP file");
    if (f.has_animation) return fail("animated WebP files are not read");
    return true;
}

}  // namespace

// Reads only the bitstream features for the size and type; no pixels are decoded.
bool webp_info(const uint8_t* p, size_t n, PictureInfo& info) {
    WebPBitstreamFeatures f;
    if (!webp_features(p, n, f)) return false;
    info.type = FileType::Webp;
    info.width = f.width;
    info.height = f.height;
    return true;
}

// allocate_picture sizes `out` from the header's width and height with the caller's `want_bpp`,
// and may refuse because of `max_side`. Decoding then goes straight into that buffer: RGBA when
// `want_bpp` is 4, RGB otherwise.
bool webp_decode(const uint8_t* p, size_t n, Picture& out, int want_bpp, int max_side) {
    WebPBitstreamFeatures f;
    if (!webp_features(p, n, f) || !allocate_picture(out, f.width, f.height, want_bpp, max_side))
        return false;
    const size_t bytes = out.pixels.size();
    // Rows are packed with no padding: a 100-pixel-wide picture at 3 bytes per pixel has stride
    // 300. `bytes` is passed too, so libwebp knows the size of the buffer it writes into.
    const int stride = f.width * want_bpp;
    const uint8_t* done = want_bpp == 4
                              ? WebPDecodeRGBAInto(p, n, out.pixels.data(), bytes, stride)
                              : WebPDecodeRGBInto(p, n, out.pixels.data(), bytes, stride);
    // `out` is reset so that a half-filled picture is not handed back as if it had decoded.
    if (!done) {
        out = Picture{};
        return fail("WebP: corrupt or truncated file");
    }
    return true;
}

bool webp_encode(Sink& sink, const ImageView& img, const WriteOptions& opt) {
    if (!img.valid() || (img.bpp != 3 && img.bpp != 4)) return fail("bad WebP operand");
    if (img.width > WEBP_MAX_DIMENSION || img.height > WEBP_MAX_DIMENSION)
        return fail("picture too large for WebP");
    // The libwebp encoders take the stride as an int, so a wider stride is refused before the
    // cast.
    if (img.stride > INT32_MAX) return fail("bad WebP operand");
    const int stride = static_cast<int>(img.stride);
    // Quality is clamped to 0..100: 150 becomes 100 and -5 becomes 0. The lossless encoders do not
    // use it.
    const float q = static_cast<float>(opt.webp_quality < 0 ? 0 : std::min(opt.webp_quality, 100));
    uint8_t* data = nullptr;
    size_t size = 0;
    if (opt.webp_lossless) {
        size = img.bpp == 4 ? WebPEncodeLosslessRGBA(img.data, img.width, img.height, stride, &data)
                            : WebPEncodeLosslessRGB(img.data, img.width, img.height, stride, &data);
    } else {
        size = img.bpp == 4 ? WebPEncodeRGBA(img.data, img.width, img.height, stride, q, &data)
                            : WebPEncodeRGB(img.data, img.width, img.height, stride, q, &data);
    }
    // A size of 0 or no buffer means the encoder failed; the buffer is released on this path as
    // well as after writing.
    if (size == 0 || !data) {
        WebPFree(data);
        return fail("WebP encoding failed");
    }
    const bool ok = sink.write(data, size);
    WebPFree(data);
    return ok || fail("cannot write WebP file");
}

}  // namespace vel::imaging::detail
