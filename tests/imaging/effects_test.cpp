/*
 * Tests the numbered-effect runner and the effect script file format. An EffectRunner holds a list
 * of numbered effects, each with per-slot integer values set by index, and runs them in order on
 * an image in place. Rotation effect 51 is checked against the exact quarter turns, and generators
 * 5 and 21 are checked for seed repeatability, opaque output and which bytes they touch. Scripts
 * are little-endian 32-bit words: an eight-word header, then per effect its number, a second word,
 * a pair count and that many slot/value pairs. A script can be loaded from memory or a file,
 * validated, executed and serialized back byte for byte.
 */
#include "imaging/effects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imaging/effect_script.h"
#include "imaging/geometry.h"
#include "imaging/operand_helpers.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::EffectRunner;
using vel::imaging::EffectScript;
using vel::imaging::EffectScriptHeader;

TEST(EffectRunner, RefusesUnknownEffectsAndReservedSlots) {
    EffectRunner r;
    // add_effect returns the new effect's index or -1; 7 and -51 are refused numbers.
    EXPECT_EQ(r.add_effect(7), -1);
    EXPECT_EQ(r.add_effect(-51), -1);
    const int i = r.add_effect(51);
    ASSERT_EQ(i, 0);
    EXPECT_TRUE(r.set_value(i, 3, 90));
    // Slots 0..2 are refused, and so are -1 and kEffectSlots, while 3 and kEffectSlots - 1 are
    // accepted.
    EXPECT_TRUE(r.set_value(i, vel::imaging::kEffectSlots - 1, 1));
    for (int slot : {-1, 0, 1, 2, vel::imaging::kEffectSlots})
        EXPECT_FALSE(r.set_value(i, slot, 5)) << slot;
    // Index 1 does not exist yet, so setting a value on it fails.
    EXPECT_FALSE(r.set_value(1, 3, 5));
    EXPECT_EQ(r.effects()[0].number(), 51);
    // k starts at 1 because index 0 is already used, so the loop fills the list to exactly
    // kMaxEffects and the next add fails.
    for (int k = 1; k < vel::imaging::kMaxEffects; ++k) ASSERT_GE(r.add_effect(21), 0);
    EXPECT_EQ(r.add_effect(21), -1);  // full
}

// src is taken by value, so the caller's image is unchanged; slot 3 carries the degrees and slot 4
// the percent, and the helper also requires margins_intact afterwards.
TestImage turn_by(TestImage src, int degrees, int percent = 100) {
    EffectRunner r;
    const int i = r.add_effect(51);
    r.set_value(i, 3, degrees);
    r.set_value(i, 4, percent);
    EXPECT_TRUE(r.execute_on_image(src.view()));
    EXPECT_TRUE(src.margins_intact());
    return src;
}

TEST(RotationEffect, WholeAndQuarterAnglesAreExactTurns) {
    TestImage src(8, 8, 4);
    src.fill_random(51);
    TestImage half(8, 8, 4), left(8, 8, 4);
    ASSERT_TRUE(
        vel::imaging::rotate_quarter(src.view(), half.view(), vel::imaging::QuarterTurn::Half));
    ASSERT_TRUE(vel::imaging::rotate_quarter(src.view(), left.view(),
                                             vel::imaging::QuarterTurn::CounterClockwise));
    EXPECT_EQ(turn_by(src, 180).pixels(), half.pixels());
    // 180 and -180 both give the half turn, 450 reduces to 90, and positive 90 equals the
    // counter-clockwise quarter turn.
    EXPECT_EQ(turn_by(src, -180).pixels(), half.pixels());
    EXPECT_EQ(turn_by(src, 90).pixels(), left.pixels());
    EXPECT_EQ(turn_by(src, 450).pixels(), left.pixels());
    EXPECT_EQ(turn_by(src, 360).pixels(), src.pixels());
    EXPECT_EQ(turn_by(src, 0, 0).pixels(), src.pixels());  // scale 0 counts as 100
}

// At 50 percent the 16 x 16 content shrinks toward the middle: corners become 0 in every byte
// while the centre keeps the constant colour.
TEST(RotationEffect, ScaleShrinksAboutTheCentreAndClearsWhatIsLeft) {
    TestImage src(16, 16, 4);
    src.fill_constant({9, 8, 7, 255});
    const TestImage out = turn_by(src, 0, 50);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(out.at(0, 0, c), 0);
        EXPECT_EQ(out.at(15, 15, c), 0);
        EXPECT_EQ(out.at(8, 8, c), src.at(8, 8, c));
    }
}

TEST(RotationEffect, ATiltCarriesEachChannelOnItsOwn) {
    // A plane carried in the first channel turns exactly like the same plane in the alpha
    // channel: the rotation does not mix channels or weigh colour by alpha.
    TestImage a(12, 9, 4), b(12, 9, 4);
    a.fill_constant({0, 0, 0, 0});
    b.fill_constant({0, 0, 0, 0});
    TestImage plane(12, 9, 1);
    plane.fill_random(2);
    // The same random plane goes into byte 0 of a and byte 3 of b, all other bytes 0; 33 degrees
    // forces resampling, so equal results per pixel show each channel is interpolated on its own.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            a.px(x, y)[0] = plane.at(x, y, 0);
            b.px(x, y)[3] = plane.at(x, y, 0);
        }
    const TestImage ra = turn_by(a, 33), rb = turn_by(b, 33);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(ra.at(x, y, 0), rb.at(x, y, 3));
}

// Slot 3 carries the seed; the other pairs are applied after it in the order given.
EffectRunner generator(int number, int seed, std::vector<std::pair<int, int>> slots) {
    EffectRunner r;
    const int i = r.add_effect(number);
    r.set_value(i, 3, seed);
    for (auto [s, v] : slots) r.set_value(i, s, v);
    return r;
}

// The grey starts with alpha 0, so a generator writing alpha 255 is visible; margins_intact is
// checked after every run.
TestImage run_on_grey(const EffectRunner& r, int w = 40, int h = 30) {
    TestImage img(w, h, 4);
    img.fill_constant({128, 128, 128, 0});
    EXPECT_TRUE(r.execute_on_image(img.view()));
    EXPECT_TRUE(img.margins_intact());
    return img;
}

TEST(Generators, SameSeedSamePixelsOtherSeedOtherPixels) {
    const std::vector<std::pair<int, int>> plasma = {{4, 60}, {11, 12}, {12, 1}};
    const std::vector<std::pair<int, int>> noise = {{4, 50}, {5, 100}, {13, 12}, {14, 1}};
    // Each entry pairs an effect number with its slot list; 1234 run twice must match and 1235
    // must differ.
    for (auto [number, slots] : {std::pair{5, plasma}, std::pair{21, noise}}) {
        const auto a = run_on_grey(generator(number, 1234, slots)).pixels();
        EXPECT_EQ(a, run_on_grey(generator(number, 1234, slots)).pixels()) << number;
        EXPECT_NE(a, run_on_grey(generator(number, 1235, slots)).pixels()) << number;
    }
}

TEST(Generators, PlasmaReplacesEverythingWithVaryingOpaqueColour) {
    const TestImage img = run_on_grey(generator(5, 9, {{4, 50}, {11, 12}, {12, 1}}), 64, 64);
    std::set<int> values[3];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(img.at(x, y, 3), 255);
            for (int c = 0; c < 3; ++c) values[c].insert(img.at(x, y, c));
        }
    // More than 20 distinct values per colour byte over 64 x 64 pixels shows the colour varies
    // instead of being one fill.
    for (const auto& v : values) EXPECT_GT(v.size(), 20u);
}

TEST(Generators, TintedNoiseUsesRedGreenBlueSlotsOnBlueGreenRedBytes) {
    // Slots 7, 8, 9 are red, green, blue: pure red noise may only touch byte 2.
    const TestImage img =
        run_on_grey(generator(21, 4, {{4, 100}, {5, 100}, {7, 255}, {8, 0}, {9, 0}, {13, 12}}));
    std::set<int> reds;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Bytes 0 and 1 are 0 and alpha 255 at every pixel, so at density 100 no original grey
            // pixel survives.
            ASSERT_EQ(img.at(x, y, 0), 0);
            ASSERT_EQ(img.at(x, y, 1), 0);
            ASSERT_EQ(img.at(x, y, 3), 255);
            reds.insert(img.at(x, y, 2));
        }
    // More than 50 distinct red values out of 1200 pixels shows the noise really varies.
    EXPECT_GT(reds.size(), 50u);
}

TEST(Generators, NoiseDensityAndGrain) {
    // Density 0 changes nothing.
    EXPECT_EQ(run_on_grey(generator(21, 4, {{4, 0}, {5, 100}, {13, 12}})).pixels(),
              run_on_grey(EffectRunner{}).pixels());
    // Grains of 5 pixels are uniform inside each 5 x 5 cell.
    const TestImage img = run_on_grey(generator(21, 4, {{4, 100}, {5, 100}, {6, 5}, {14, 1}}));
    // x / 5 * 5 rounds down to the cell's top-left corner; 40 and 30 are multiples of 5, so there
    // are no partial cells.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(img.at(x, y, c), img.at(x / 5 * 5, y / 5 * 5, c));
    // A disabled effect is skipped.
    EffectRunner off;
    // A second argument of 0 adds the effect disabled: with density and the rest set, the output
    // must still equal an empty runner's.
    const int i = off.add_effect(21, 0);
    off.set_value(i, 4, 100);
    off.set_value(i, 5, 100);
    EXPECT_EQ(run_on_grey(off).pixels(), run_on_grey(EffectRunner{}).pixels());
}

// ---- Effect script files ----

void put(std::vector<uint8_t>& v, uint32_t w) {
    // Writes w low byte first, the word order every script in these tests uses.
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(w >> (8 * i)));
}

// A valid script: 48 x 32, opaque dark background, plasma then a rotation.
std::vector<uint8_t> sample_script() {
    std::vector<uint8_t> v;
    // Header words: magic, 1, header length 8, flags 0, width 48, height 32, effect count 2 and
    // the background; stored low byte first, 0xFF102030 becomes bytes 30 20 10 FF, the pixel
    // filled at 401.
    for (uint32_t w : {0x53464556u, 1u, 8u, 0u, 48u, 32u, 2u, 0xFF102030u}) put(v, w);
    // Each effect is its number, a word set to 1, a pair count and the slot/value pairs; plasma's
    // three pairs fill words 8..16 with the pair count at word 10.
    for (uint32_t w : {5u, 1u, 3u, 3u, 77u, 4u, 40u, 12u, 1u}) put(v, w);  // plasma
    for (uint32_t w : {51u, 1u, 2u, 3u, 30u, 4u, 100u}) put(v, w);         // rotation
    return v;
}

TEST(EffectScriptFile, HeaderWordsFiveAndSixAreTheSize) {
    const auto bytes = sample_script();
    // Bytes 16 and 20 are the low bytes of zero-based words 4 and 5.
    EXPECT_EQ(bytes[16], 48);  // fifth word
    EXPECT_EQ(bytes[20], 32);  // sixth word
    EffectScript s;
    ASSERT_TRUE(s.load_memory(bytes.data(), bytes.size()));
    EffectScriptHeader h;
    ASSERT_TRUE(s.read_header(&h));
    EXPECT_EQ(h.width, 48);
    EXPECT_EQ(h.height, 32);
    EXPECT_EQ(h.effect_count, 2);
    EXPECT_EQ(h.background, 0xFF102030u);
}

TEST(EffectScriptFile, ExecutesBackgroundThenEffectsInOrder) {
    const auto bytes = sample_script();
    EffectScript s;
    ASSERT_TRUE(s.load_memory(bytes.data(), bytes.size()));
    vel::imaging::Picture pic;
    ASSERT_TRUE(s.execute(pic));
    ASSERT_EQ(pic.width, 48);
    ASSERT_EQ(pic.height, 32);

    // The expected picture is built by hand: background fill, then the same two effects with the
    // same slot values through an EffectRunner; the executed script must match byte for byte.
    TestImage want(48, 32, 4);
    want.fill_constant({0x30, 0x20, 0x10, 0xFF});
    EffectRunner r;
    int i = r.add_effect(5);
    r.set_value(i, 3, 77);
    r.set_value(i, 4, 40);
    r.set_value(i, 12, 1);
    i = r.add_effect(51);
    r.set_value(i, 3, 30);
    r.set_value(i, 4, 100);
    ASSERT_TRUE(r.execute_on_image(want.view()));
    EXPECT_EQ(pic.pixels, want.pixels());

    // A 47-wide target does not match the header's 48, so execute refuses it.
    TestImage wrong(47, 32, 4);
    EXPECT_FALSE(s.execute(wrong.view()));
}

TEST(EffectScriptFile, WritesWhatItReadsThroughAFile) {
    const auto bytes = sample_script();
    EffectScript s;
    ASSERT_TRUE(s.load_memory(bytes.data(), bytes.size()));
    EXPECT_EQ(s.serialize(), bytes);
    const auto path = std::filesystem::temp_directory_path() / "velcore_effect_script_test.vef";
    ASSERT_TRUE(s.save_file(path.c_str()));
    EffectScript t;
    ASSERT_TRUE(t.load_file(path.c_str()));
    EXPECT_EQ(t.serialize(), bytes);
    std::filesystem::remove(path);
    // After the file is removed loading fails, and loaded() turns false, so a failed load leaves
    // no earlier script behind.
    EXPECT_FALSE(t.load_file(path.c_str()));
    EXPECT_FALSE(t.loaded());
    EXPECT_FALSE(t.load_file(nullptr));
    // A directory path opens no regular file and must be refused.
    EXPECT_FALSE(t.load_file(std::filesystem::temp_directory_path().c_str()));  // a directory
}

TEST(EffectScriptFile, HostileAndMalformedScriptsFailCleanly) {
    const auto good = sample_script();
    EffectScript s;
    // Every truncation.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(s.load_memory(good.data(), n)) << "length " << n;

    struct Patch {
        const char* what;
        size_t word;
        uint32_t value;
    };
    // Word indices are zero-based: word 8 is the first effect's number, word 10 its pair count and
    // word 11 its first slot.
    const Patch patches[] = {
        {"magic", 0, 0x46455653u},
        {"version", 1, 2},
        {"header length", 2, 9},
        {"flags", 3, 1},
        {"zero width", 4, 0},
        {"width over the limit", 4, 10001},
        {"negative height", 5, 0xFFFFFFFFu},
        {"huge height", 5, 0x7FFFFFFFu},
        {"absurd effect count", 6, 0x7FFFFFFFu},
        {"count over the list limit", 6, 257},
        {"count above the effects present", 6, 3},
        {"unknown effect", 8, 7},
        {"too many pairs", 10, 30},
        {"pairs running past the end", 10, 0xFFFFFFFFu},
        {"reserved slot", 11, 1},
        {"slot outside the table", 11, 32},
    };
    for (const Patch& p : patches) {
        auto bad = good;
        // Overwrites the patched word low byte first, leaving the rest of the valid script as it
        // is.
        for (int i = 0; i < 4; ++i) bad[p.word * 4 + i] = uint8_t(p.value >> (8 * i));
        EXPECT_FALSE(s.load_memory(bad.data(), bad.size())) << p.what;
        EXPECT_FALSE(s.loaded()) << p.what;
        EffectScriptHeader h;
        // After a rejected load read_header fails too, so no header from an earlier load survives.
        EXPECT_FALSE(s.read_header(&h));
    }
    auto trailing = good;
    trailing.push_back(0);
    // One extra byte is refused: the data must end exactly after the last pair.
    EXPECT_FALSE(s.load_memory(trailing.data(), trailing.size()));
    EXPECT_FALSE(s.load_memory(nullptr, 40));
    // A caller may allow less than the default side.
    EXPECT_FALSE(s.load_memory(good.data(), good.size(), 40));
    EXPECT_TRUE(s.load_memory(good.data(), good.size(), 48));

    // An oversized file is refused without being parsed.
    std::vector<uint8_t> big = good;
    // A valid script padded with zeros past kEffectScriptMaxBytes is refused by size, both from
    // memory and from a file.
    big.resize(vel::imaging::kEffectScriptMaxBytes + 1);
    EXPECT_FALSE(s.load_memory(big.data(), big.size()));
    const auto path = std::filesystem::temp_directory_path() / "velcore_effect_script_big.vef";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    }
    EXPECT_FALSE(s.load_file(path.c_str()));
    std::filesystem::remove(path);
}

}  // namespace
