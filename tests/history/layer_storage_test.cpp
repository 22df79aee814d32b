/*
 * Tests the engine's row-level run-length export and import for layer pixels and the mask plane,
 * and the whole-layer compressed stream. Each test snapshots a layer or the mask, calls the public
 * API, and checks three things: only the high byte of each 16-bit value survives a round trip,
 * only the addressed row or layer changes, and bad slots, rows, missing planes, short buffers and
 * damaged streams leave memory untouched. The fixture adds page-sized layer 2 filled with a
 * pattern whose low bytes are non-zero, so a dropped low byte always shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/page.h"
#include "engine/mask_plane.h"
#include "page_fixture.h"
#include "platform/system.h"
#include "velcore.h"

namespace {

class LayerStorageTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        VEL_CreateLayer(2, kW, kH);
        // A picture with runs and changes, low bytes set everywhere.
        vel::LayerRecord& l = vel::page().layers[2];
        // The high byte uses x / 3, so every three columns share one high byte in all channels (x
        // = 0..2 give 0 in channel 0 of row 0, x = 3 gives 1), while the low byte changes at every
        // pixel; the codec must ignore low bytes to find these runs.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 4; ++c)
                    l.at(x, y)[c] = static_cast<uint16_t>(((x / 3 + y * 5 + c * 40) & 0xFF) << 8 |
                                                          (x * 13 + c) % 256);
    }
    // Copies every channel value in row-major order, four per pixel, so whole layers can be
    // compared with one equality.
    static std::vector<uint16_t> layer(int n) {
        const vel::LayerRecord& l = vel::page().layers[static_cast<size_t>(n)];
        return {l.px(), l.px() + l.pixels.size()};
    }
    // Takes the vector by value and clears each low byte, e.g. 0x12FF becomes 0x1200, the form an
    // 8-bit round trip is expected to return.
    static std::vector<uint16_t> high_bytes(std::vector<uint16_t> v) {
        for (uint16_t& x : v) x &= 0xFF00;
        return v;
    }
};

}  // namespace

TEST_F(LayerStorageTest, LayerRowRoundTripTouchesOnlyThatRow) {
    const std::vector<uint16_t> before = layer(2);
    // Five bytes per pixel is the most a line can need, one record per pixel, so the returned size
    // must lie in 1..5*kW.
    std::vector<uint8_t> line(5 * kW);
    const int32_t bytes = VEL_GetRGBA32LayerLineRLE(line.data(), 2, 4);
    ASSERT_GT(bytes, 0);
    ASSERT_LE(bytes, 5 * kW);
    // The fresh layer 3 is all zero, as the loop asserts, so any write outside row 4 would be
    // caught.
    VEL_CreateLayer(3, kW, kH);
    VEL_PutRGBA32LayerLineRLE(line.data(), 3, 4);
    const std::vector<uint16_t> after = layer(3);
    for (size_t i = 0; i < after.size(); ++i) {
        // Each row spans kW*4 values, so integer division by that gives the row of value i.
        const bool in_row = i / (kW * 4) == 4;
        ASSERT_EQ(after[i], in_row ? (before[i] & 0xFF00) : 0) << i;
    }
}

TEST_F(LayerStorageTest, MaskRowRoundTrip) {
    uint16_t* m = vel::writable_mask();
    // Two runs, 5 pixels of 0x12 and the rest of 0x80, encode as two 2-byte records (count, high
    // byte), hence the 4 below.
    for (int x = 0; x < kW; ++x) m[3 * kW + x] = static_cast<uint16_t>(x < 5 ? 0x12FF : 0x8001);
    std::vector<uint8_t> line(2 * kW);
    ASSERT_EQ(VEL_GetMaskLineRLE(line.data(), 3), 4);
    VEL_PutMaskLineRLE(line.data(), 7);
    for (int x = 0; x < kW; ++x) EXPECT_EQ(m[7 * kW + x], x < 5 ? 0x1200 : 0x8000) << x;
    // Row 8 still holds 65535, the mask's value before this test wrote to it, so the put touched
    // one row only.
    EXPECT_EQ(m[8 * kW], 65535);
}

TEST_F(LayerStorageTest, BadLayerOrRowWritesNothing) {
    const std::vector<uint16_t> before = layer(2);
    // One record covering the whole row, so on a valid target this line would write.
    const std::vector<uint8_t> line = {static_cast<uint8_t>(kW), 1, 2, 3, 4};
    struct Case {
        int layer, row;
    };
    // Slots -1 and 64 are out of range, 5 is an empty slot, and the rows lie before, at and far
    // past the page's end.
    const Case cases[] = {{-1, 0}, {64, 0}, {5, 0}, {2, -1}, {2, kH}, {2, 1 << 30}};
    for (const Case& c : cases) {
        std::vector<uint8_t> dst(5 * kW, 0xEE);
        EXPECT_EQ(VEL_GetRGBA32LayerLineRLE(dst.data(), c.layer, c.row), 0);
        EXPECT_EQ(dst, std::vector<uint8_t>(5 * kW, 0xEE));
        VEL_PutRGBA32LayerLineRLE(line.data(), c.layer, c.row);
        EXPECT_EQ(VEL_PutRGBA32LayerLineRLEBounded(line.data(), 5, c.layer, c.row), 0);
    }
    EXPECT_EQ(layer(2), before);
    // A put aimed at an empty slot must not create that layer.
    EXPECT_FALSE(vel::page().layers[5].has_pixels());
    for (int row : {-1, kH}) {
        std::vector<uint8_t> dst(2 * kW, 0xEE);
        EXPECT_EQ(VEL_GetMaskLineRLE(dst.data(), row), 0);
        EXPECT_EQ(dst, std::vector<uint8_t>(2 * kW, 0xEE));
        VEL_PutMaskLineRLE(line.data(), row);
    }
    EXPECT_EQ(VEL_GetRGBA32LayerLineRLE(nullptr, 2, 0), 0);
}

TEST_F(LayerStorageTest, NoMaskPlaneMeansNothingWritten) {
    // Deleting the image removes the page, so there is no mask plane to read or write.
    VEL_DeleteImage();
    std::vector<uint8_t> dst(2 * kW, 0xEE);
    EXPECT_EQ(VEL_GetMaskLineRLE(dst.data(), 0), 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(2 * kW, 0xEE));
    VEL_PutMaskLineRLE(dst.data(), 0);
    EXPECT_EQ(VEL_PutMaskLineRLEBounded(dst.data(), 2 * kW, 0), 0);
}

TEST_F(LayerStorageTest, BoundedPutRefusesAnIncompleteLine) {
    const std::vector<uint16_t> before = layer(2);
    // Runs of 10 and 6 make a full row of 16; cut after the first record it is short.
    const std::vector<uint8_t> line = {10, 1, 2, 3, 4, 6, 5, 6, 7, 8};
    // With 9 bytes only the 10-pixel record is complete, so the row is short; the bounded put
    // returns 0 and writes not even that first run.
    EXPECT_EQ(VEL_PutRGBA32LayerLineRLEBounded(line.data(), 9, 2, 0), 0);
    EXPECT_EQ(layer(2), before);
    EXPECT_EQ(VEL_PutRGBA32LayerLineRLEBounded(line.data(), 10, 2, 0), 1);
    // The last pixel comes from the second record, whose last channel byte 8 becomes 0x0800.
    EXPECT_EQ(vel::page().layers[2].at(15, 0)[3], 0x0800);
    const std::vector<uint8_t> mline = {10, 1, 6, 2};
    uint16_t* m = vel::writable_mask();
    EXPECT_EQ(VEL_PutMaskLineRLEBounded(mline.data(), 3, 0), 0);
    // After the refused 3-byte put, the first mask value is still 65535, so nothing was written.
    EXPECT_EQ(m[0], 65535);
    EXPECT_EQ(VEL_PutMaskLineRLEBounded(mline.data(), 4, 0), 1);
    EXPECT_EQ(m[15], 0x0200);
}

TEST_F(LayerStorageTest, CompressedRoundTripKeepsTheHighBytes) {
    const std::vector<uint16_t> before = layer(2);
    // The capacity is the 8-bit size of the layer plus slack, which the stream is assumed to fit.
    std::vector<uint8_t> stream(kW * kH * 4 + 1024);
    const int32_t size =
        VEL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 2, 9);
    ASSERT_GT(size, 0);
    VEL_CreateLayer(3, kW, kH);
    VEL_LoadRGBA32LayerCompressed(stream.data(), 0, size, 3);
    // The stream carries 8 bits per channel, so the loaded layer equals the source with its low
    // bytes cleared.
    EXPECT_EQ(layer(3), high_bytes(before));
}

TEST_F(LayerStorageTest, CompressionFailuresReturnZero) {
    std::vector<uint8_t> stream(kW * kH * 8);
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(stream.data(), 0, 8, 2, 6), 0);     // too small
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(stream.data(), 0, 4096, 5, 6), 0);  // empty slot
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(stream.data(), 0, 4096, 64, 6), 0);
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(nullptr, 0, 4096, 2, 6), 0);
    // Layer 4 is one column wider than the page.
    VEL_CreateLayer(4, kW + 1, kH);  // not page-sized: cannot be read as the page
    EXPECT_EQ(VEL_GetRGBA32LayerCompressed(stream.data(), 0, 4096, 4, 6), 0);
}

TEST_F(LayerStorageTest, BadStreamsLeaveTheLayerUnchanged) {
    std::vector<uint8_t> stream(kW * kH * 8);
    const int32_t size =
        VEL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 2, 6);
    ASSERT_GT(size, 0);
    // A layer of half the height: the page-sized stream inflates to more than it holds.
    VEL_CreateLayer(6, kW, kH / 2);
    // Filling with 0x40 bytes makes any partial write into layer 6 detectable.
    std::memset(vel::page().layers[6].px(), 0x40, vel::page().layers[6].pixels.bytes());

    std::vector<uint8_t> corrupt(stream.begin(), stream.begin() + size);
    corrupt[corrupt.size() / 2] ^= 0x5A;
    corrupt[corrupt.size() - 1] ^= 0xFF;  // checksum
    std::vector<uint8_t> garbage(200, 0xAB);
    struct Case {
        const char* name;
        const uint8_t* src;
        int32_t bytes;
        int layer;
    };
    const Case cases[] = {
        {"flipped bytes", corrupt.data(), size, 2},
        {"truncated", stream.data(), size / 2, 2},
        {"garbage", garbage.data(), 200, 2},
        {"zero length", stream.data(), 0, 2},
        {"null source", nullptr, size, 2},
        {"longer than the layer", stream.data(), size, 6},
    };
    // Each case snapshots its own target right before the load, so one failing case does not hide
    // another.
    for (const Case& c : cases) {
        const std::vector<uint16_t> before = layer(c.layer);
        VEL_LoadRGBA32LayerCompressed(c.src, 0, c.bytes, c.layer);
        EXPECT_EQ(layer(c.layer), before) << c.name;
    }
    // A stream for a half-height page-wide picture inflates to less than layer 2.
    VEL_DeleteImage();
    // The page itself is made half height, so the exported stream describes a kW by kH/2 picture.
    VEL_CreateImage(nullptr, kW, kH / 2, 32, 0);
    VEL_CreateLayer(2, kW, kH / 2);
    std::vector<uint8_t> half(kW * kH * 8);
    const int32_t half_size =
        VEL_GetRGBA32LayerCompressed(half.data(), 0, static_cast<int32_t>(half.size()), 2, 6);
    ASSERT_GT(half_size, 0);
    VEL_CreateLayer(3, kW, kH);
    // Layer 3 is full height and filled with 0x33; the shorter stream must leave every value at
    // 0x3333.
    std::memset(vel::page().layers[3].px(), 0x33, vel::page().layers[3].pixels.bytes());
    VEL_LoadRGBA32LayerCompressed(half.data(), 0, half_size, 3);
    EXPECT_EQ(layer(3), std::vector<uint16_t>(kW * kH * 4, 0x3333));
}

TEST_F(LayerStorageTest, TemporaryImageThatCannotBeHadIsReported) {
    VEL_DeleteImage();
    // A 4096 by 2048 layer at four bytes per pixel needs 32 MiB for the temporary image.
    VEL_CreateImage(nullptr, 4096, 2048, 32, 0);  // the RGBA32 image takes 32 MiB
    ASSERT_EQ(VEL_CreateLayer(2, 4096, 2048), 1);
    std::vector<uint8_t> stream(1 << 20);
    // Clearing the error ensures the message checked below comes from this export.
    VEL_SetLastError("");
    // The memory status source is swapped for one that returns a default-constructed MemoryStatus,
    // so the export cannot get its temporary image.
    vel::platform::set_memory_status_source([] { return vel::platform::MemoryStatus{}; });
    const int32_t size =
        VEL_GetRGBA32LayerCompressed(stream.data(), 0, static_cast<int32_t>(stream.size()), 2, 6);
    // The real source is restored right after the call and before any assertion, so later tests
    // run with it.
    vel::platform::set_memory_status_source(nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(VEL_GetLastError(), "GetRGBA32Layer Excpt");
}
