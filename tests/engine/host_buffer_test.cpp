// Host buffers as a host may really hand them in: converted in place, with pitches that do
// not hold a row, with odd 16-bit pitches, and page-sized operations on layers whose size
// differs from the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "engine/page.h"
#include "engine/mask_plane.h"
#include "page_fixture.h"

using vel::page;

namespace {

std::vector<uint8_t> pattern(size_t bytes, uint8_t seed) {
    std::vector<uint8_t> v(bytes);
    // Deterministic bytes that change with the index, e.g. with seed 11: 11, 48, 85 for indexes 0
    // to 2.
    for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(seed + i * 37 + (i >> 3));
    return v;
}

std::vector<uint16_t> layer_pixels(int n) {
    const vel::LayerRecord& l = page().layers[size_t(n)];
    // Copies the raw 16-bit values of layer n so that any later write to the layer shows up in a
    // comparison.
    return std::vector<uint16_t>(l.px(), l.px() + l.pixels.size());
}

}  // namespace

// Each packed converter run on one buffer (the same pointer as source and destination)
// gives the bytes the out-of-place conversion gives, in the destination's layout.
TEST(HostBufferConverters, InPlaceEqualsOutOfPlace) {
    // 13 x 5 gives 65 pixels.
    constexpr int kW = 13, kH = 5, kCount = kW * kH;
    struct Case {
        const char* name;
        void (*convert)(uint8_t*, int32_t, int32_t, const uint8_t*);
        int src_bpp, dst_bpp;
        // Only these bytes are compared. The converter leaves the others, for example
        // RGBToRGBAlpha sets only byte 3, so they may differ between the two runs.
        std::vector<int> written;  // bytes of each destination pixel the converter writes
    } cases[] = {
        {"RGBToRGBA", VEL_RGBToRGBA, 3, 4, {0, 1, 2}},
        {"RGBAToRGB", VEL_RGBAToRGB, 4, 3, {0, 1, 2}},
        {"RGBAlphaToRGB", VEL_RGBAlphaToRGB, 4, 3, {0, 1, 2}},
        {"RGBToRGBAlpha", VEL_RGBToRGBAlpha, 3, 4, {3}},
    };
    for (const Case& c : cases) {
        // Both buffers are sized at 4 bytes per pixel, the larger of the two layouts, so source
        // and destination fit in either direction.
        const size_t size = size_t(kCount) * 4;
        const std::vector<uint8_t> src = pattern(size, 11);
        std::vector<uint8_t> out(size, 0);
        c.convert(out.data(), kW, kH, src.data());
        std::vector<uint8_t> in_place = src;
        // The source and destination are the same pointer.
        c.convert(in_place.data(), kW, kH, in_place.data());
        for (int i = 0; i < kCount; ++i)
            for (int b : c.written)
                ASSERT_EQ(in_place[size_t(i) * c.dst_bpp + b], out[size_t(i) * c.dst_bpp + b])
                    << c.name << " pixel " << i << " byte " << b;
        // Buffers that overlap other than at the same first byte cannot work: refused.
        std::vector<uint8_t> shifted = src;
        // The destination one byte past the source, then the source two bytes past the
        // destination. Each run must leave the buffer exactly as the source was.
        c.convert(shifted.data() + 1, kW, kH, shifted.data());
        EXPECT_TRUE(shifted == src) << c.name;
        c.convert(shifted.data(), kW, kH, shifted.data() + 2);
        EXPECT_TRUE(shifted == src) << c.name;
    }
}

TEST(HostBufferConverters, SixteenToEightBitInPlace) {
    constexpr int kW = 9, kH = 4;
    std::vector<uint16_t> wide(size_t(kW) * kH * 4);
    // Values i * 977 + 5, cut to 16 bits, so neighbouring channels differ.
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint16_t>(i * 977 + 5);
    struct Case {
        const char* name;
        void (*convert)(uint8_t*, int32_t, const uint16_t*, int32_t, int32_t, int32_t, int32_t,
                        int32_t);
        int dst_bpp;
    } cases[] = {{"RGBA32", VEL_GetRGBA32FromRGBA64Rect, 4}, {"RGB24", VEL_GetRGB24FromRGBA64Rect, 3}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out(size_t(kW) * kH * c.dst_bpp);
        c.convert(out.data(), kW * c.dst_bpp, wide.data(), kW * 8, 0, 0, kW, kH);
        std::vector<uint16_t> buffer = wide;
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        // The 8-bit result is written over the start of the 16-bit source. With kW = 9, each
        // destination row (36 or 27 bytes) starts no later than its source row (72 bytes), so no
        // row is overwritten before it has been read.
        c.convert(bytes, kW * c.dst_bpp, buffer.data(), kW * 8, 0, 0, kW, kH);
        EXPECT_EQ(0, std::memcmp(bytes, out.data(), out.size())) << c.name;
        // A destination pitch wider than the source's would overwrite rows not yet read.
        buffer = wide;
        // A destination pitch of 74 against a source pitch of 72 must be refused with the buffer
        // untouched.
        c.convert(bytes, kW * 8 + 2, buffer.data(), kW * 8, 0, 0, kW, kH);
        EXPECT_TRUE(buffer == wide) << c.name;
    }
}

namespace {

class HostBufferTest : public TwoLayerPageTest {
protected:
    void SetUp() override {
        TwoLayerPageTest::SetUp();
        // The known fill lets the padded-pitch read at the end of
        // PitchesThatDoNotHoldARowAreRefused check red 10 on the last row of layer 2.
        VEL_Clear(10, 20, 30, 40);
    }
};

}  // namespace

// Every transfer with a row pitch refuses a pitch that does not hold a row (or is
// negative), and every 16-bit buffer an odd pitch: the layer and the buffer stay as they
// were, and a result, where there is one, is 0.
TEST_F(HostBufferTest, PitchesThatDoNotHoldARowAreRefused) {
    const std::vector<uint16_t> before = layer_pixels(2);
    // Big enough for any call below, so that a wrongly accepted pitch writes only inside it.
    std::vector<uint16_t> storage(size_t(kW) * kH * 8 + 64, 0x5a5a);
    auto* b8 = reinterpret_cast<uint8_t*>(storage.data());
    uint16_t* b16 = storage.data();
    const std::vector<uint16_t> pristine = storage;
    struct Case {
        std::string name;
        // A case returns the call's result, or 0 for calls that have none, so every case can be
        // checked with one test.
        std::function<int()> call;  // the result, or 0 for calls without one
    };
    std::vector<Case> cases;
    // Three pitches for the 32-bit calls: a negative full row, 10, and one byte short of kW * 4.
    for (int pitch : {-kW * 4, 10, kW * 4 - 1}) {
        const std::string p = " pitch " + std::to_string(pitch);
        cases.push_back({"LoadRGBA32Layer" + p, [=] {
                             VEL_LoadRGBA32Layer(b8, pitch, 2, 0, 0, kW, kH, 0);
                             return 0;
                         }});
        cases.push_back({"LoadRGBA32" + p, [=] {
                             VEL_LoadRGBA32(b8, pitch, 1);
                             return 0;
                         }});
        cases.push_back({"LoadRGBA32Layer_GOOD" + p, [=] {
                             VEL_LoadRGBA32Layer_GOOD(b8, pitch, 2, kW, kH, 0);
                             return 0;
                         }});
        cases.push_back({"GetRGBA32Layer" + p, [=] { return VEL_GetRGBA32Layer(b8, pitch, 2); }});
        cases.push_back({"GetRGBA32" + p, [=] { return VEL_GetRGBA32(b8, pitch); }});
        cases.push_back({"ClearRGBA32" + p, [=] {
                             VEL_ClearRGBA32(b8, pitch, 1, 2, 3, 4);
                             return 0;
                         }});
    }
    // The same three kinds of pitch for the 24-bit calls, whose row is kW * 3 bytes.
    for (int pitch : {-kW * 3, 10, kW * 3 - 1}) {
        const std::string p = " pitch " + std::to_string(pitch);
        cases.push_back({"LoadRGB24" + p, [=] {
                             VEL_LoadRGB24(b8, pitch, 0);
                             return 0;
                         }});
        cases.push_back({"LoadRGB24ToAlpha" + p, [=] {
                             VEL_LoadRGB24ToAlpha(b8, pitch, 0);
                             return 0;
                         }});
        cases.push_back({"Load" + p, [=] {
                             VEL_Load(b8, pitch, kW, kH);
                             return 0;
                         }});
        cases.push_back({"GetRGB24" + p, [=] {
                             VEL_GetRGB24(b8, pitch);
                             return 0;
                         }});
        cases.push_back({"GetRGB24FromAlpha" + p, [=] {
                             VEL_GetRGB24FromAlpha(b8, pitch);
                             return 0;
                         }});
        cases.push_back({"SetPixelRGB24" + p, [=] {
                             VEL_SetPixelRGB24(b8, pitch, 2, 3, 0xffff, 0, 0);
                             return 0;
                         }});
        cases.push_back({"GetRGB24FromRGBA64" + p, [=] {
                             // Source and destination lie in separate parts of the storage, so
                             // only the pitch can cause a refusal.
                             VEL_GetRGB24FromRGBA64(b8 + 8, pitch, b16 + kW * kH * 4, kW * 8);
                             return 0;
                         }});
    }
    // 16-bit buffers: negative, short, and odd pitches.
    for (int pitch : {-kW * 8, 10, kW * 8 - 2, kW * 8 + 1}) {
        const std::string p = " pitch " + std::to_string(pitch);
        cases.push_back({"SetRGBA64Layer" + p, [=] { return VEL_SetRGBA64Layer(b16, pitch, 2); }});
        cases.push_back({"GetRGBA64Layer" + p, [=] {
                             VEL_GetRGBA64Layer(b16, pitch, 2);
                             return 0;
                         }});
        cases.push_back({"GetRGBA64LayerRect" + p, [=] {
                             VEL_GetRGBA64LayerRect(b16, pitch, 2, 0, 0, kW, kH);
                             return 0;
                         }});
        cases.push_back({"ClearRGBA64" + p, [=] {
                             VEL_ClearRGBA64(b16, pitch, 1, 2, 3, 4);
                             return 0;
                         }});
        cases.push_back({"GetRGBA32FromRGBA64 src" + p, [=] {
                             // The 8-bit destination lies past the 16-bit source area. The pitch
                             // under test is the source's.
                             VEL_GetRGBA32FromRGBA64(b8 + kW * kH * 8 + 32, kW * 4, kW, kH, b16, pitch);
                             return 0;
                         }});
        cases.push_back({"GetRGBA32FromRGBA64Rect src" + p, [=] {
                             VEL_GetRGBA32FromRGBA64Rect(b8 + kW * kH * 8 + 32, kW * 4, b16, pitch, 0,
                                                         0, kW, kH);
                             return 0;
                         }});
    }
    // A 16-bit buffer that starts on an odd address.
    cases.push_back({"SetRGBA64Layer odd address", [=] {
                         // The pitch kW * 8 is valid here, so only the odd address can cause a
                         // refusal. The SetLayerData and MergeRect cases below take no pitch at
                         // all.
                         return VEL_SetRGBA64Layer(reinterpret_cast<uint16_t*>(b8 + 1), kW * 8, 2);
                     }});
    cases.push_back({"GetRGBA64Layer odd address", [=] {
                         VEL_GetRGBA64Layer(reinterpret_cast<uint16_t*>(b8 + 1), kW * 8, 2);
                         return 0;
                     }});
    cases.push_back({"SetLayerData odd address", [=] {
                         VEL_SetLayerData(reinterpret_cast<uint16_t*>(b8 + 1), 2);
                         return 0;
                     }});
    cases.push_back({"MergeRect odd address", [=] {
                         VEL_MergeRect(reinterpret_cast<uint16_t*>(b8 + 1), 0, 0, kW, kH);
                         return 0;
                     }});

    // Each case starts from the pristine storage and must return 0, leaving both the buffer and
    // layer 2 unchanged.
    for (const Case& c : cases) {
        std::copy(pristine.begin(), pristine.end(), storage.begin());
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_TRUE(storage == pristine) << c.name << ": buffer written";
        EXPECT_TRUE(layer_pixels(2) == before) << c.name << ": layer written";
    }

    // The same calls with a pitch that holds the row still work.
    std::vector<uint8_t> row_padded(size_t(kW * 4 + 4) * kH, 0);
    // With 4 padding bytes per row the read succeeds and returns the row count kH.
    EXPECT_EQ(VEL_GetRGBA32Layer(row_padded.data(), kW * 4 + 4, 2), kH);
    // The byte at the start of the last row is red 10 from the fixture's clear.
    EXPECT_EQ(row_padded[size_t(kW * 4 + 4) * (kH - 1)], 10);
}

TEST_F(HostBufferTest, RenderRefusesAPitchShorterThanTheOutputRow) {
    VEL_SetViewSize(kW, kH);
    std::vector<uint8_t> out(size_t(kW) * kH * 3 + 16, 0x77);
    const std::vector<uint8_t> before = out;
    // A pitch one byte short and a negative pitch both return 0 and leave the output untouched.
    EXPECT_EQ(VEL_Render(out.data(), kW * 3 - 1, 0, 0, kW, kH), 0);
    EXPECT_EQ(VEL_Render(out.data(), -kW * 3, 0, 0, kW, kH), 0);
    EXPECT_TRUE(out == before);
    EXPECT_EQ(VEL_Render(out.data(), kW * 3, 0, 0, kW, kH), 1);
    // The spare 16 bytes of 0x77 past kW * kH * 3 show the valid render writes no further than its
    // last row.
    EXPECT_EQ(out[size_t(kW) * kH * 3], 0x77);  // nothing past the last row
    EXPECT_NE(out[0], 0x77);
}

TEST_F(HostBufferTest, LayerOpacityIsLimitedToZeroToHundredPercent) {
    struct Case {
        int percent;
        uint16_t opacity;
    } cases[] = {{-5, 0}, {-100000, 0}, {250, 256}, {101, 256}, {100, 256}, {0, 0}};
    for (const Case& c : cases) {
        VEL_SetLayerOptions(2, 1, 0, c.percent, "Normal");
        EXPECT_EQ(page().layers[2].opacity, c.opacity) << c.percent;
    }
}

// Page-sized operations on a current layer of another size touch only the part of the
// layer that lies over the page, reading nothing past their page-sized temporaries.
TEST_F(HostBufferTest, MaskedAlphaFillOfALayerLargerThanThePage) {
    // Layer 3 is 7 pixels wider and 5 taller than the page. With every mask value at 65535, the
    // fill reaches the whole part over the page.
    ASSERT_EQ(VEL_CreateLayer(3, kW + 7, kH + 5), 1);
    VEL_SetLayer(3);
    vel::mask_plane().enabled = 1;
    std::fill_n(vel::writable_mask(), vel::mask_plane().values, uint16_t{65535});
    EXPECT_EQ(VEL_ClearMaskedAlpha(200, 100, 50, 255), 1);
    const vel::LayerRecord& l = page().layers[3];
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            const bool over_page = x < kW && y < kH;
            // The 8-bit fill values are stored times 256, e.g. red 200 as 51200 and alpha 255 as
            // 65280. The part outside the page keeps the zeros of a newly created non-background
            // layer.
            ASSERT_EQ(l.at(x, y)[0], over_page ? 200 * 256 : 0) << x << "," << y;
            ASSERT_EQ(l.at(x, y)[3], over_page ? 255 * 256 : 0) << x << "," << y;
        }
    vel::mask_plane().enabled = 0;
}

TEST_F(HostBufferTest, MaskedAlphaFillOfALayerSmallerThanThePage) {
    ASSERT_EQ(VEL_CreateLayer(3, kW - 5, kH - 3), 1);
    VEL_SetLayer(3);
    vel::mask_plane().enabled = 1;
    std::fill_n(vel::writable_mask(), vel::mask_plane().values, uint16_t{65535});
    EXPECT_EQ(VEL_ClearMaskedAlpha(200, 100, 50, 255), 1);
    const vel::LayerRecord& l = page().layers[3];
    // In a layer smaller than the page, the fill still reaches the layer's far corner.
    EXPECT_EQ(l.at(l.width - 1, l.height - 1)[0], 200 * 256);
    vel::mask_plane().enabled = 0;
}

TEST_F(HostBufferTest, MergedLoadRefusesASizeBeyondThePageSizedSource) {
    vel::mask_plane().enabled = 1;
    std::vector<uint8_t> src = solid_rgba32(kW, kH, 1, 2, 3, 255);
    const std::vector<uint8_t> src_before = src;
    const std::vector<uint16_t> before = layer_pixels(2);
    // A width of kW * 3 or a height of kH + 1 is larger than the kW x kH source. Both are refused
    // without touching the source or the layer.
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW * 3, kH, 1);
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW, kH + 1, 1);
    EXPECT_TRUE(src == src_before);
    EXPECT_TRUE(layer_pixels(2) == before);
    VEL_LoadRGBA32Layer_BAD(src.data(), 0, 2, kW, kH, 1);
    // At the exact page size the load works: blue 3 is stored as 768.
    EXPECT_EQ(page().layers[2].at(kW - 1, kH - 1)[2], 3 * 256);
    vel::mask_plane().enabled = 0;
}
