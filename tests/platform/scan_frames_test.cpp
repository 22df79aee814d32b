// Scanner frame assembly: frames built from a known picture in every layout a scanner
// may send, fed in chunks of awkward sizes, must give that picture back; frames that do
// not add up must give nothing.
#include "platform/scan_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using vel::platform::ScanAssembler;
using vel::platform::ScanFrameKind;
using vel::platform::ScanFrameParameters;

namespace {

// A width of 5 gives rows of 5 or 15 bytes at depth 8 and 10 or 30 at depth 16, so the chunk sizes
// below split rows and samples at odd places.
constexpr int W = 5, H = 3;

// The expected RGB of pixel (x, y).
uint8_t value(int x, int y, int c) {
    // The uint8_t cast wraps the sum modulo 256: x 4, y 2, channel 2 gives 200 + 34 + 142 = 376,
    // stored as 120. The 71 per channel keeps a pixel's three channels apart.
    return uint8_t(x * 50 + y * 17 + c * 71);
}

// The bytes of one frame of `kind` and `depth`, rows padded by `pad` bytes.
std::vector<uint8_t> frame_bytes(ScanFrameKind kind, int depth, int pad, bool grey_values) {
    const int ch = kind == ScanFrameKind::Rgb ? 3 : 1;
    // Bits per row are rounded up to whole bytes, then the padding is added: RGB at depth 16 with
    // pad 1 is 240 bits, 30 bytes, 31 in all. params() computes the same figure, so the two agree.
    const int bpl = (W * ch * depth + 7) / 8 + pad;
    std::vector<uint8_t> out(size_t(bpl) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < ch; ++c) {
                // A single-colour frame writes its channel as int(kind) - 2, so the test counts on
                // Red, Green and Blue sitting two above channel indices 0, 1 and 2.
                const int colour = kind == ScanFrameKind::Rgb    ? c
                                   : kind == ScanFrameKind::Gray ? 0
                                                                 : int(kind) - 2;
                // In the grey layout every output channel is expected to equal channel 0's value,
                // so the data carries that value too.
                const uint8_t v = grey_values ? value(x, y, 0) : value(x, y, colour);
                const size_t i = size_t(x) * ch + size_t(c);
                uint8_t* row = &out[size_t(y) * bpl];
                if (depth == 8) row[i] = v;
                if (depth == 16) {
                    // memcpy writes the sample in host byte order, so the assembler has to read
                    // 16-bit samples natively and keep their high byte, which holds v.
                    const uint16_t s = uint16_t(v << 8 | 0x5A);  // low byte must be ignored
                    std::memcpy(row + 2 * i, &s, 2);
                }
            }
    return out;
}

// Callers pass -1 as lines for the unknown_lines layouts, where the height must come from the rows
// fed.
ScanFrameParameters params(ScanFrameKind kind, int depth, int pad, bool last, int lines = H) {
    const int ch = kind == ScanFrameKind::Rgb ? 3 : 1;
    ScanFrameParameters p;
    p.kind = int(kind);
    p.last_frame = last;
    p.bytes_per_line = (W * ch * depth + 7) / 8 + pad;
    p.pixels_per_line = W;
    p.lines = lines;
    p.depth = depth;
    return p;
}

// Feeds `bytes` in chunks of `chunk` bytes.
bool feed_all(ScanAssembler& a, const std::vector<uint8_t>& bytes, size_t chunk) {
    // The last chunk is whatever remains: grey16_padded has 13-byte rows, 39 bytes in all, fed
    // with chunk 7 as five pieces of 7 and one of 4. A refused chunk stops the feed at once.
    for (size_t i = 0; i < bytes.size(); i += chunk)
        if (!a.feed(bytes.data() + i, std::min(chunk, bytes.size() - i))) return false;
    return true;
}

struct Layout {
    const char* name;
    std::vector<ScanFrameKind> frames;
    int depth;
    int pad;
    bool unknown_lines;
    size_t chunk;
};

class ScanLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(ScanLayouts, GiveThePictureBackWithOpaqueAlpha) {
    const Layout& l = GetParam();
    ScanAssembler a;
    // The expected colours depend only on whether the first frame is grey; the three-frame layouts
    // compare each channel to its own value.
    const bool grey = l.frames[0] == ScanFrameKind::Gray;
    for (size_t f = 0; f < l.frames.size(); ++f) {
        // Only the final frame of a layout carries last_frame; the three-frame layouts send the
        // colours in different orders.
        const bool last = f + 1 == l.frames.size();
        ASSERT_TRUE(
            a.begin_frame(params(l.frames[f], l.depth, l.pad, last, l.unknown_lines ? -1 : H)));
        ASSERT_TRUE(feed_all(a, frame_bytes(l.frames[f], l.depth, l.pad, grey), l.chunk));
        ASSERT_TRUE(a.end_frame());
    }
    ASSERT_TRUE(a.complete());
    EXPECT_EQ(a.width(), W);
    EXPECT_EQ(a.height(), H);
    const std::vector<uint8_t> rgba = a.take();
    ASSERT_EQ(rgba.size(), size_t(W * H * 4));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* px = &rgba[(size_t(y) * W + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(px[c], grey ? value(x, y, 0) : value(x, y, c)) << x << "," << y;
            EXPECT_EQ(px[3], 255);
        }
}

// The lambda turns each Layout's name into the test's name suffix, so the names must stay unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, ScanLayouts,
    ::testing::Values(Layout{"grey8", {ScanFrameKind::Gray}, 8, 0, false, 1},
                      Layout{"grey16_padded", {ScanFrameKind::Gray}, 16, 3, false, 7},
                      Layout{"rgb8", {ScanFrameKind::Rgb}, 8, 0, false, 4096},
                      Layout{"rgb16_padded_chunks_of_5", {ScanFrameKind::Rgb}, 16, 1, false, 5},
                      Layout{"rgb8_unknown_lines", {ScanFrameKind::Rgb}, 8, 2, true, 3},
                      Layout{"three_frames_rgb",
                             {ScanFrameKind::Red, ScanFrameKind::Green, ScanFrameKind::Blue},
                             8,
                             0,
                             false,
                             2},
                      Layout{"three_frames_bgr_16",
                             {ScanFrameKind::Blue, ScanFrameKind::Green, ScanFrameKind::Red},
                             16,
                             0,
                             false,
                             9},
                      Layout{"three_frames_unknown_lines",
                             {ScanFrameKind::Green, ScanFrameKind::Red, ScanFrameKind::Blue},
                             8,
                             1,
                             true,
                             11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanAssembler, OneBitGreyIsBlackWhereSetAndOneBitColourIsFullWhereSet) {
    // 5 pixels: bits 1 0 1 1 0 -> first byte 0b10110000.
    for (const auto kind : {ScanFrameKind::Gray, ScanFrameKind::Rgb}) {
        ScanAssembler a;
        ScanFrameParameters p;
        p.kind = int(kind);
        p.pixels_per_line = 5;
        p.lines = 1;
        p.depth = 1;
        const bool grey = kind == ScanFrameKind::Gray;
        // Colour: 15 bits, pixel x's three bits all equal to the pattern bit.
        std::vector<uint8_t> row;
        if (grey) {
            row = {0xB0};
        } else {
            const int bits[5] = {1, 0, 1, 1, 0};
            row.assign(2, 0);
            // Bit i belongs to pixel i / 3 and goes most significant first into byte i / 8: bit 6,
            // pixel 2's third bit, sets 0x02 in byte 0, and bit 9, pixel 3's first, sets 0x40 in
            // byte 1.
            for (int i = 0; i < 15; ++i)
                if (bits[i / 3]) row[size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
        }
        p.bytes_per_line = int(row.size());
        ASSERT_TRUE(a.begin_frame(p));
        ASSERT_TRUE(a.feed(row.data(), row.size()));
        ASSERT_TRUE(a.end_frame());
        const std::vector<uint8_t> rgba = a.take();
        ASSERT_EQ(rgba.size(), 20u);
        const int set[5] = {1, 0, 1, 1, 0};
        for (int x = 0; x < 5; ++x) {
            // A set bit is black in grey and full in colour: grey pixel 0 expects 0, colour pixel
            // 0 expects 255, and the unset pixel 1 the reverse.
            const uint8_t want = (set[x] != 0) == grey ? 0 : 255;
            EXPECT_EQ(rgba[size_t(x) * 4], want) << (grey ? "grey " : "colour ") << x;
            EXPECT_EQ(rgba[size_t(x) * 4 + 2], want);
        }
    }
}

// Streams that must not make a picture: each step list ends in a refusal somewhere or
// leaves the assembly incomplete.
TEST(ScanAssembler, RefusesFramesThatDoNotAddUp) {
    // The reference frame is a single RGB frame at depth 8, no padding, H lines, marked last; each
    // case below spoils it in one way.
    const auto rgb = params(ScanFrameKind::Rgb, 8, 0, true);
    const auto bytes = frame_bytes(ScanFrameKind::Rgb, 8, 0, false);
    struct Case {
        const char* name;
        bool (*run)(ScanAssembler&, const ScanFrameParameters&, const std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"missing last row",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>& b) {
             // Feeds H - 1 full rows, 30 of the 45 bytes, and then ends the frame.
             return a.begin_frame(p) && a.feed(b.data(), b.size() - size_t(p.bytes_per_line)) &&
                    a.end_frame();
         }},
        {"half a row",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>& b) {
             // Stops one byte short, at 44 of 45, so the last row is incomplete.
             return a.begin_frame(p) && a.feed(b.data(), b.size() - 1) && a.end_frame();
         }},
        {"a row too many",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>& b) {
             // All 45 bytes and then 15 more: a fourth row in a frame announced as three.
             return a.begin_frame(p) && a.feed(b.data(), b.size()) &&
                    a.feed(b.data(), size_t(p.bytes_per_line)) && a.end_frame();
         }},
        {"frame never ended",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>& b) {
             // The data is complete, but end_frame is never called, so the assembly must not count
             // as complete.
             return a.begin_frame(p) && a.feed(b.data(), b.size());
         }},
        {"red then green only",
         [](ScanAssembler& a, const ScanFrameParameters&, const std::vector<uint8_t>&) {
             const auto r = frame_bytes(ScanFrameKind::Red, 8, 0, false);
             // Red is sent as not last and Green as last, so Blue is never supplied.
             return a.begin_frame(params(ScanFrameKind::Red, 8, 0, false)) &&
                    a.feed(r.data(), r.size()) && a.end_frame() &&
                    a.begin_frame(params(ScanFrameKind::Green, 8, 0, true)) &&
                    a.feed(r.data(), r.size()) && a.end_frame();
         }},
        {"red twice",
         [](ScanAssembler& a, const ScanFrameParameters&, const std::vector<uint8_t>&) {
             const auto r = frame_bytes(ScanFrameKind::Red, 8, 0, false);
             // Three Red frames are sent, the third marked last; no Green or Blue ever arrives.
             for (int i = 0; i < 3; ++i)
                 if (!(a.begin_frame(params(ScanFrameKind::Red, 8, 0, i == 2)) &&
                       a.feed(r.data(), r.size()) && a.end_frame()))
                     return false;
             return true;
         }},
        {"second frame of another height",
         [](ScanAssembler& a, const ScanFrameParameters&, const std::vector<uint8_t>&) {
             const auto r = frame_bytes(ScanFrameKind::Red, 8, 0, false);
             // Green announces H + 1 lines after a Red frame of H.
             return a.begin_frame(params(ScanFrameKind::Red, 8, 0, false)) &&
                    a.feed(r.data(), r.size()) && a.end_frame() &&
                    a.begin_frame(params(ScanFrameKind::Green, 8, 0, false, H + 1));
         }},
        {"bytes per line too short",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>&) {
             ScanFrameParameters q = p;
             // One byte fewer than the 15 that five RGB pixels at depth 8 need.
             q.bytes_per_line -= 1;
             return a.begin_frame(q);
         }},
        {"depth 12",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>&) {
             ScanFrameParameters q = p;
             q.depth = 12;
             return a.begin_frame(q);
         }},
        {"kind 5",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>&) {
             ScanFrameParameters q = p;
             q.kind = 5;
             return a.begin_frame(q);
         }},
        {"wider than the limit",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>&) {
             ScanFrameParameters q = p;
             // 30003 is exactly three bytes for each of the 10001 pixels, so only the width itself
             // is out of range.
             q.pixels_per_line = 10001;
             q.bytes_per_line = 30003;
             return a.begin_frame(q);
         }},
        {"no line at all, unknown height",
         [](ScanAssembler& a, const ScanFrameParameters& p, const std::vector<uint8_t>&) {
             ScanFrameParameters q = p;
             // With an unknown height and no data at all, ending the frame must not yield a
             // picture with zero rows.
             q.lines = -1;
             return a.begin_frame(q) && a.end_frame();
         }},
    };
    for (const Case& c : cases) {
        ScanAssembler a;
        // The run's result is ignored because the refusal may come at any step; only the final
        // state is checked.
        c.run(a, rgb, bytes);
        EXPECT_FALSE(a.complete()) << c.name;
        EXPECT_TRUE(a.take().empty()) << c.name;
    }
}

}  // namespace
