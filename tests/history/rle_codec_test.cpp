/*
 * Tests the run-length codec that packs 16-bit rows into 8-bit records and back. RGBA64 pixels
 * become 5-byte records (a count, then the high byte of each channel), and 16-bit mask values
 * become 2-byte records (a count and a high byte). Neighbours join a run when their high bytes
 * match, and counts stop at 255, so longer runs split. Decoders put each byte back as a high byte
 * with a zero low byte and stop at the requested pixel count. The bounded variants also stop at
 * the end of the source and return how many pixels they wrote.
 */
#include "history/rle_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "velcore.h"

namespace {

using Row = std::vector<uint16_t>;

// A row of n RGBA64 pixels, all equal.
Row uniform_row(size_t n, std::array<uint16_t, 4> px) {
    // Four channel values per pixel, each pixel a copy of px.
    Row row(n * 4);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 4; ++c) row[i * 4 + c] = px[c];
    return row;
}

// A row in which no two neighbours share their high bytes.
Row varied_row(size_t n) {
    Row row(n * 4);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 4; ++c)
            row[i * 4 + c] = static_cast<uint16_t>(((i * 7 + c * 3) % 251) << 8 | 0x5A);
    return row;
}

}  // namespace

TEST(RunLength, ThreeHundredEqualPixelsMakeTwoRecords) {
    const Row row = uniform_row(300, {0x1234, 0x5678, 0x9ABC, 0xDEF0});
    std::vector<uint8_t> out(5 * 300, 0xEE);
    // 300 pixels split at the 255 cap into records of 255 and 45, which gives 10 bytes.
    ASSERT_EQ(VEL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), 300), 10);
    const std::vector<uint8_t> expected = {255, 0x12, 0x56, 0x9A, 0xDE, 45, 0x12, 0x56, 0x9A, 0xDE};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 10), expected);
    // The byte after the last record is still 0xEE, so the encoder writes only the bytes it
    // reports.
    EXPECT_EQ(out[10], 0xEE);
}

TEST(RunLength, RunLengthBoundaries) {
    struct Case {
        size_t n;
        std::vector<uint8_t> runs;
    };
    // Counts around the cap: 256 gives 255 then 1, and 511 gives 255, 255 then 1.
    const Case cases[] = {{1, {1}},        {254, {254}},      {255, {255}},
                          {256, {255, 1}}, {510, {255, 255}}, {511, {255, 255, 1}}};
    for (const Case& c : cases) {
        const Row row = uniform_row(c.n, {0x0100, 0x0200, 0x0300, 0xFF00});
        std::vector<uint8_t> out(5 * c.n);
        const int32_t bytes =
            VEL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), static_cast<int32_t>(c.n));
        ASSERT_EQ(bytes, static_cast<int32_t>(5 * c.runs.size())) << c.n;
        for (size_t r = 0; r < c.runs.size(); ++r) EXPECT_EQ(out[r * 5], c.runs[r]) << c.n;

        // The mask encoder splits runs at the same counts, each record pairing the count with the
        // high byte 0x7F.
        Row mask(c.n, 0x7F00);
        std::vector<uint8_t> mout(2 * c.n);
        ASSERT_EQ(VEL_RLECompressG16ToG8(mask.data(), mout.data(), static_cast<int32_t>(c.n)),
                  static_cast<int32_t>(2 * c.runs.size()))
            << c.n;
        for (size_t r = 0; r < c.runs.size(); ++r) {
            EXPECT_EQ(mout[r * 2], c.runs[r]) << c.n;
            EXPECT_EQ(mout[r * 2 + 1], 0x7F) << c.n;
        }
    }
}

TEST(RunLength, NoEqualNeighboursGivesTheLargestLine) {
    const size_t n = 97;
    const Row row = varied_row(n);
    std::vector<uint8_t> out(5 * n);
    // One record per pixel gives 5n bytes, the largest output and the reason callers size line
    // buffers at 5 bytes per pixel.
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), n),
              static_cast<int32_t>(5 * n));
    Row mask(n);
    // For n below 200 the high bytes i % 200 differ between every pair of neighbours.
    for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint16_t>((i % 200) << 8 | 0x33);
    std::vector<uint8_t> mout(2 * n);
    EXPECT_EQ(VEL_RLECompressG16ToG8(mask.data(), mout.data(), n), static_cast<int32_t>(2 * n));
}

TEST(RunLength, LowBytesDoNotBreakARun) {
    // Both pixels share the high bytes 0x10, 0x20, 0x30 and 0x40 but differ in every low byte, so
    // they make one record of count 2.
    const Row row = {0x10FF, 0x2000, 0x3001, 0x40AA, 0x1000, 0x20FF, 0x3080, 0x4001};
    std::vector<uint8_t> out(10);
    ASSERT_EQ(VEL_RLECompressRGBA64ToRGBA32(row.data(), out.data(), 2), 5);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5),
              (std::vector<uint8_t>{2, 0x10, 0x20, 0x30, 0x40}));
    const Row mask = {0xAB01, 0xABFE, 0xAC00};
    std::vector<uint8_t> mout(6);
    ASSERT_EQ(VEL_RLECompressG16ToG8(mask.data(), mout.data(), 3), 4);
    // The two 0xAB values form {2, 0xAB} and 0xAC forms {1, 0xAC}; the last two bytes keep their
    // initial zeros.
    EXPECT_EQ(mout, (std::vector<uint8_t>{2, 0xAB, 1, 0xAC, 0, 0}));
}

TEST(RunLength, MaskRecordDecodesToHighBytes) {
    const uint8_t records[] = {3, 255, 2, 0};
    Row out(6, 0x1111);
    // A count of 5 gives three 0xFF00 (65280) values and two zeros; the sixth value keeps 0x1111.
    VEL_RLEUncompressG8ToG16(records, out.data(), 5);
    EXPECT_EQ(out, (Row{65280, 65280, 65280, 0, 0, 0x1111}));
}

TEST(RunLength, RoundTripClearsLowBytesAndWritesExactlyTheRow) {
    for (size_t n : {size_t{1}, size_t{2}, size_t{300}, size_t{1001}}) {
        Row row = varied_row(n);
        // For n = 1 this stretch is empty; for n = 300 it covers pixels 100 to 149.
        for (size_t i = n / 3; i < n / 2; ++i)  // a stretch of equal pixels too
            for (size_t c = 0; c < 4; ++c) row[i * 4 + c] = static_cast<uint16_t>(0xC0C0 + c);
        std::vector<uint8_t> enc(5 * n);
        const int32_t bytes = VEL_RLECompressRGBA64ToRGBA32(row.data(), enc.data(), n);
        ASSERT_EQ(bytes % 5, 0);
        size_t total = 0;
        // A count starts every fifth byte, and the counts must add up to n.
        for (int32_t i = 0; i < bytes; i += 5) total += enc[static_cast<size_t>(i)];
        EXPECT_EQ(total, n);

        Row out((n + 1) * 4, 0x7777);  // one sentinel pixel after the row
        // The decoder returns a pointer just past the last value it wrote, out + 4n.
        uint16_t* end = VEL_RLEUncompressRGBA32ToRGBA64(enc.data(), out.data(), n);
        EXPECT_EQ(end, out.data() + n * 4);
        for (size_t i = 0; i < n * 4; ++i) ASSERT_EQ(out[i], row[i] & 0xFF00) << n << " " << i;
        for (size_t c = 0; c < 4; ++c) EXPECT_EQ(out[n * 4 + c], 0x7777);

        Row mask(n + 1, 0x7777), mrow(n);
        // The mask row takes channel 0 of each pixel, so it holds both runs and changes.
        for (size_t i = 0; i < n; ++i) mrow[i] = row[i * 4];
        std::vector<uint8_t> menc(2 * n);
        VEL_RLECompressG16ToG8(mrow.data(), menc.data(), n);
        VEL_RLEUncompressG8ToG16(menc.data(), mask.data(), n);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(mask[i], mrow[i] & 0xFF00);
        EXPECT_EQ(mask[n], 0x7777);
    }
}

TEST(RunLength, DecoderCutsTheLastRunAndPassesOverEmptyRuns) {
    const uint8_t records[] = {0, 9, 9, 9, 9, 3, 1, 2, 3, 4, 200, 5, 6, 7, 8};
    Row out(6 * 4, 0);
    // The zero-count record is skipped, the 3-record fills pixels 0 to 2, and the 200-record is
    // cut to the 2 pixels left of 5.
    uint16_t* end = VEL_RLEUncompressRGBA32ToRGBA64(records, out.data(), 5);
    EXPECT_EQ(end, out.data() + 20);
    EXPECT_EQ(out[0], 0x0100);
    EXPECT_EQ(out[2 * 4 + 3], 0x0400);
    EXPECT_EQ(out[3 * 4], 0x0500);
    EXPECT_EQ(out[4 * 4 + 3], 0x0800);
    // Pixel 5 stays zero, so the cut run wrote nothing past the count.
    EXPECT_EQ(out[5 * 4], 0);
}

TEST(RunLength, NullPointersAndEmptyCounts) {
    Row row = uniform_row(4, {1, 2, 3, 4});
    std::vector<uint8_t> buf(20, 0xEE);
    // Null source or destination, and zero or negative counts, all return 0 and leave buf
    // untouched.
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(nullptr, buf.data(), 4), 0);
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(row.data(), nullptr, 4), 0);
    EXPECT_EQ(VEL_RLECompressG16ToG8(nullptr, buf.data(), 4), 0);
    EXPECT_EQ(VEL_RLECompressRGBA64ToRGBA32(row.data(), buf.data(), 0), 0);
    EXPECT_EQ(VEL_RLECompressG16ToG8(row.data(), buf.data(), -5), 0);
    EXPECT_EQ(buf, std::vector<uint8_t>(20, 0xEE));
    // The decoder returns dst as given when the source is null or the count is zero, which is
    // nullptr when dst is null.
    EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64(nullptr, row.data(), 4), row.data());
    EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64(buf.data(), row.data(), 0), row.data());
    EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64(buf.data(), nullptr, 4), nullptr);
    VEL_RLEUncompressG8ToG16(nullptr, row.data(), 4);
    EXPECT_EQ(row, uniform_row(4, {1, 2, 3, 4}));
}

TEST(RunLength, BoundedDecodersStopAtTheEndOfTheSource) {
    const uint8_t colour[] = {2, 1, 2, 3, 4, 5, 9, 9, 9, 9};
    Row out(8 * 4, 0x7777);
    struct Case {
        int32_t src_bytes, count, expected;
    };
    // Traces: with 10 bytes and count 8 the records give 2 + 5 = 7 before the source ends; with 9
    // bytes the second record is incomplete, giving 2; with 4 bytes no record is whole; with count
    // 3 the second record is cut to 1; sizes 0 and -1 give nothing.
    const Case cases[] = {{10, 8, 7}, {9, 8, 2}, {4, 8, 0}, {10, 3, 3}, {0, 8, 0}, {-1, 8, 0}};
    for (const Case& c : cases) {
        std::fill(out.begin(), out.end(), 0x7777);
        EXPECT_EQ(VEL_RLEUncompressRGBA32ToRGBA64Bounded(colour, c.src_bytes, out.data(), c.count),
                  c.expected)
            << c.src_bytes << " " << c.count;
        // The value right after the returned pixel count keeps its sentinel.
        EXPECT_EQ(out[static_cast<size_t>(c.expected) * 4], 0x7777);
    }
    const uint8_t mask[] = {3, 1, 4, 2, 7};
    Row mout(8, 0x7777);
    // The records {3, 1} and {4, 2} give 7 values; the lone last byte is not a whole record and is
    // ignored.
    EXPECT_EQ(VEL_RLEUncompressG8ToG16Bounded(mask, 5, mout.data(), 8), 7);
    EXPECT_EQ(mout, (Row{0x100, 0x100, 0x100, 0x200, 0x200, 0x200, 0x200, 0x7777}));
    // With 3 bytes only the first record is complete, so 3 values are written.
    EXPECT_EQ(VEL_RLEUncompressG8ToG16Bounded(mask, 3, mout.data(), 8), 3);
    EXPECT_EQ(VEL_RLEUncompressG8ToG16Bounded(nullptr, 5, mout.data(), 8), 0);
}
