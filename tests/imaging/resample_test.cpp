/*
 * Exercises the resizing engine end to end: the filter and method name tables, known kernel
 * values, the fixed-point weight tables from build_weights, exact results of resize on same-size,
 * constant, halving and block-mean inputs, interpolation geometry, refusal of bad operands, and
 * agreement of the fast passes with their scalar references. all_choices lists every resize the
 * sweeping tests run, and describe labels a choice in failure messages. Pictures come from
 * TestImage, whose margins_intact check shows a resize wrote nothing beside its destination. Tests
 * that need internal control reach the detail namespace, building weights and calling single
 * passes on raw rows.
 */
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imaging/operand_helpers.h"
#include "imaging/resample_internal.h"

namespace {

using imaging_test::TestImage;
using vel::imaging::Filter;
using vel::imaging::ImageView;
using vel::imaging::kFilterCount;
using vel::imaging::ResizeChoice;
using vel::imaging::ResizeMethod;

// Index i must name Filter(i). The round-trip test below checks filter_from_name and filter_name
// against this order, and later tests print these names for filter numbers.
const char* const kFilterNames[kFilterCount] = {
    "Box",     "Triangle", "Hamming",  "Gaussian", "Bell",    "B-Spline", "Cubic 1",
    "Cubic 2", "Lanczos3", "Mitchell", "Sinc",     "Hermite", "Hanning",  "Catrom"};

// Every resize the engine names, as a choice.
std::vector<ResizeChoice> all_choices() {
    // The four unfiltered methods carry Filter::Box; describe reads the filter only for Filtered
    // choices.
    std::vector<ResizeChoice> out = {{ResizeMethod::AreaAverage, Filter::Box},
                                     {ResizeMethod::NearestNeighbor, Filter::Box},
                                     {ResizeMethod::Bilinear, Filter::Box},
                                     {ResizeMethod::Bicubic, Filter::Box}};
    // There is one Filtered choice per filter, so the list holds 4 + kFilterCount choices, 18 with
    // the 14 names above.
    for (int i = 0; i < kFilterCount; ++i)
        out.push_back({ResizeMethod::Filtered, static_cast<Filter>(i)});
    return out;
}

std::string describe(const ResizeChoice& c) {
    // Filtered choices are labelled by filter name and the rest by the method's integer value.
    if (c.method == ResizeMethod::Filtered) return vel::imaging::filter_name(c.filter);
    return "method " + std::to_string(int(c.method));
}

TEST(ResampleNames, EveryFilterNameMapsToItsModeNumberAndBack) {
    for (int i = 0; i < kFilterCount; ++i) {
        Filter f = Filter::Box;
        ASSERT_TRUE(vel::imaging::filter_from_name(kFilterNames[i], &f)) << kFilterNames[i];
        EXPECT_EQ(int(f), i);
        EXPECT_STREQ(vel::imaging::filter_name(f), kFilterNames[i]);
    }
}

TEST(ResampleNames, NamesAreComparedExactly) {
    Filter f = Filter::Catrom;
    // A change of case, a trailing space, a missing suffix or hyphen, the empty string and a
    // method name are all refused.
    for (const char* bad : {"lanczos3", "Lanczos3 ", "Lanczos", "BSpline", "Cubic1", "", "Bicubic"})
        EXPECT_FALSE(vel::imaging::filter_from_name(bad, &f)) << '"' << bad << '"';
    EXPECT_FALSE(vel::imaging::filter_from_name(nullptr, &f));
    // Failed lookups leave the output untouched, so f still holds Catrom.
    EXPECT_EQ(f, Filter::Catrom);

    ResizeChoice c;
    // resize_choice_from_name takes method names as well as filter names; a filter name gives a
    // Filtered choice.
    ASSERT_TRUE(vel::imaging::resize_choice_from_name("Area Average", &c));
    EXPECT_EQ(c.method, ResizeMethod::AreaAverage);
    ASSERT_TRUE(vel::imaging::resize_choice_from_name("Nearest Neighbor", &c));
    EXPECT_EQ(c.method, ResizeMethod::NearestNeighbor);
    ASSERT_TRUE(vel::imaging::resize_choice_from_name("B-Spline", &c));
    EXPECT_EQ(c.method, ResizeMethod::Filtered);
    EXPECT_EQ(c.filter, Filter::BSpline);
    EXPECT_FALSE(vel::imaging::resize_choice_from_name("Bicubic ", &c));
    EXPECT_FALSE(vel::imaging::resize_choice_from_name("bilinear", &c));
}

TEST(ResampleKernels, KnownValuesOfTheStandardKernels) {
    struct Case {
        Filter f;
        double x, want;
    };
    // Box is 1 at -0.5 but 0 at +0.5, so its support is half-open. Inside |x| < 1 the three cubics
    // fit (a + 2)|x|^3 - (a + 3)|x|^2 + 1 with a = -1, -0.75 and -0.5 for Cubic 1, Cubic 2 and
    // Catrom; Catrom at 0.5 gives 0.1875 - 0.625 + 1 = 0.5625.
    const Case cases[] = {
        {Filter::Box, 0.49, 1.0},
        {Filter::Box, 0.5, 0.0},
        {Filter::Box, -0.5, 1.0},
        {Filter::Triangle, 0.25, 0.75},
        {Filter::Hamming, 0.0, 1.0},
        {Filter::Hamming, 0.5, 0.54 * 2.0 / M_PI},
        {Filter::Hanning, 0.5, 1.0 / M_PI},
        {Filter::Hanning, 1.0, 0.0},
        {Filter::Gaussian, 0.0, std::sqrt(2.0 / M_PI)},
        {Filter::Gaussian, 1.3, 0.0},
        {Filter::Bell, 0.0, 0.75},
        {Filter::Bell, 1.0, 0.125},
        {Filter::BSpline, 0.0, 2.0 / 3.0},
        {Filter::BSpline, 1.0, 1.0 / 6.0},
        {Filter::Cubic1, 0.5, 0.625},
        {Filter::Cubic1, 1.5, -0.125},
        {Filter::Cubic2, 0.5, 0.59375},
        {Filter::Cubic2, 1.5, -0.09375},
        {Filter::Catrom, 0.5, 0.5625},
        {Filter::Catrom, 1.5, -0.0625},
        {Filter::Mitchell, 0.0, 8.0 / 9.0},
        {Filter::Mitchell, 1.0, 1.0 / 18.0},
        {Filter::Lanczos3, 0.0, 1.0},
        {Filter::Lanczos3, 2.0, 0.0},
        {Filter::Sinc, 0.5, 2.0 / M_PI},
        {Filter::Sinc, 4.5, 0.0},
        {Filter::Hermite, 0.5, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(vel::imaging::filter_kernel(c.f, c.x), c.want, 1e-12)
            << vel::imaging::filter_name(c.f) << " at " << c.x;
}

// When even the least precision allowed cannot keep the sums inside 31 bits, the table is
// refused rather than built with weights that overflow.
TEST(ResampleWeights, RefusedWhenNoPrecisionFits) {
    using namespace vel::imaging::detail;
    AxisWeights w;
    // The fifth argument is the largest sample value the weights will multiply, and the sixth is
    // the least precision in bits that may be chosen.
    const KernelSpec lanczos = kernel_spec(Filter::Lanczos3);
    // 2^8 x 2^24 already reaches 2^32: nothing from 8 bits up fits.
    EXPECT_FALSE(build_weights(100, 40, WeightKind::Scaled, lanczos, 1 << 24, 8, w));
    EXPECT_FALSE(build_weights(100, 40, WeightKind::Area, lanczos, 1 << 24, 8, w));
    // Allowing fewer bits finds a precision that fits.
    ASSERT_TRUE(build_weights(100, 40, WeightKind::Scaled, lanczos, 1 << 24, 1, w));
    // The precision found is below the 8 bits refused above.
    EXPECT_LT(w.bits, 8);
}

// Weights of every axis sum to exactly one in fixed point, stay inside the source, and their
// windows never move back (the vertical pass relies on it).
TEST(ResampleWeights, EveryOutputSumsToExactlyOneAndStaysInside) {
    using namespace vel::imaging::detail;
    // The sizes cover one-pixel inputs and outputs, equal sizes, reductions and enlargements by 4
    // and 3, a near-equal 999 to 1000, and a 5000-fold enlargement of two pixels.
    const std::pair<int, int> sizes[] = {{1, 7},       {7, 1},       {10, 3},     {3, 10},
                                         {4000, 1000}, {1000, 4000}, {999, 1000}, {5, 5},
                                         {2, 10000},   {64, 192},    {100, 300}};
    for (int f = 0; f < kFilterCount; ++f) {
        for (auto [in, out] : sizes) {
            AxisWeights w;
            // kMidMax is given as the largest sample value, and any precision from 1 bit up is
            // allowed.
            ASSERT_TRUE(
                build_weights(in, out, WeightKind::Scaled, kernel_spec(Filter(f)), kMidMax, 1, w));
            // A window never reaches past the source, so with one input pixel every output has a
            // single tap.
            ASSERT_LE(w.taps, in);
            for (int o = 0; o < out; ++o) {
                ASSERT_GE(w.start[o], 0);
                if (o > 0) {
                    ASSERT_GE(w.start[o], w.start[o - 1]);  // windows only move on
                }
                ASSERT_LE(w.start[o] + w.taps, in);
                int32_t sum = 0;
                // The weights sit row after row: output o owns taps entries starting at o * taps.
                for (int k = 0; k < w.taps; ++k) sum += w.weights[size_t(o) * w.taps + k];
                // An exact fixed-point one here is what lets a constant picture stay constant,
                // which is tested further down.
                ASSERT_EQ(sum, 1 << w.bits) << kFilterNames[f] << ' ' << in << "->" << out;
            }
        }
    }
}

TEST(ResampleExactness, SameSizeIsTheIdentityForEveryMethodAndPixelSize) {
    for (int bpp : {1, 3, 4, 8}) {
        TestImage src(13, 9, bpp);
        src.fill_random(bpp);
        for (const ResizeChoice& c : all_choices()) {
            // The pixels must come back byte for byte even from filters with negative lobes, and
            // margins_intact confirms nothing was written beside the destination.
            TestImage dst(13, 9, bpp, 3);
            ASSERT_TRUE(vel::imaging::resize(src.view(), dst.view(), c)) << describe(c);
            EXPECT_EQ(dst.pixels(), src.pixels()) << describe(c) << " bpp " << bpp;
            EXPECT_TRUE(dst.margins_intact());
        }
    }
}

TEST(ResampleExactness, ConstantPicturesStayConstantUnderEveryMethod) {
    const std::pair<int, int> sizes[] = {{5, 3}, {31, 17}, {64, 64}, {1, 1}, {40, 2}, {3, 29}};
    // There are eight channel values so 8-byte pixels use them all; smaller pixels use the first
    // bpp values.
    const std::vector<uint8_t> colour = {0, 255, 7, 128, 200, 1, 99, 254};
    for (int bpp : {1, 3, 4, 8}) {
        TestImage src(17, 11, bpp);
        src.fill_constant(colour);
        for (const ResizeChoice& c : all_choices()) {
            // The targets include 1 x 1 and very thin shapes, reached both by reducing and by
            // enlarging the 17 x 11 source.
            for (auto [w, h] : sizes) {
                TestImage dst(w, h, bpp);
                ASSERT_TRUE(vel::imaging::resize(src.view(), dst.view(), c));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int ch = 0; ch < bpp; ++ch)
                            ASSERT_EQ(dst.at(x, y, ch), colour[ch])
                                << describe(c) << ' ' << w << 'x' << h << " bpp " << bpp;
                EXPECT_TRUE(dst.margins_intact());
            }
        }
    }
}

// The mean of four bytes, rounded half up.
uint8_t mean4(int a, int b, int c, int d) {
    // Adding 2 before dividing rounds halves up: 1, 1, 2, 2 sums to 6 and gives 8 / 4 = 2, while
    // 1, 1, 1, 2 gives 7 / 4 = 1.
    return uint8_t((a + b + c + d + 2) / 4);
}

TEST(ResampleExactness, BoxAndAreaHalvingGiveTheRoundedTwoByTwoMean) {
    for (int bpp : {1, 3, 4, 8}) {
        TestImage src(22, 14, bpp);
        src.fill_random(100 + bpp);
        for (bool area : {false, true}) {
            TestImage dst(11, 7, bpp);
            // Halving 22 x 14 to 11 x 7 must give the same exact 2 x 2 means through the Box
            // filter and through area decimation.
            ASSERT_TRUE(area ? vel::imaging::resize_decimate(src.view(), dst.view())
                             : vel::imaging::resize_filtered(src.view(), dst.view(), Filter::Box));
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 11; ++x)
                    for (int c = 0; c < bpp; ++c)
                        ASSERT_EQ(
                            dst.at(x, y, c),
                            mean4(src.at(2 * x, 2 * y, c), src.at(2 * x + 1, 2 * y, c),
                                  src.at(2 * x, 2 * y + 1, c), src.at(2 * x + 1, 2 * y + 1, c)))
                            << (area ? "area" : "box") << " bpp " << bpp << " at " << x << ',' << y;
        }
    }
}

TEST(ResampleExactness, AreaAverageByThreeIsTheBlockMean) {
    TestImage src(9, 6, 1);
    src.fill_random(7);
    TestImage dst(3, 2, 1);
    ASSERT_TRUE(vel::imaging::resize_decimate(src.view(), dst.view()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            int sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum += src.at(3 * x + i, 3 * y + j, 0);
            // sum / 9 rounded to nearest; the fixed-point weights of 1/9 may round a tie
            // either way, so the exact mean must be within half a unit plus a hair.
            EXPECT_NEAR(dst.at(x, y, 0), sum / 9.0, 0.5 + 1e-3);
        }
}

TEST(ResampleInterpolation, BilinearDoublingOfTwoPixels) {
    TestImage src(2, 1, 1);
    *src.px(0, 0) = 0;
    *src.px(1, 0) = 255;
    TestImage dst(4, 1, 1);
    // Output 1 lies a quarter of the way from 0 to 255, so 63.75 rounds to 64. Output 2 lies three
    // quarters of the way, so 191.25 rounds to 191. Outputs 0 and 3 lie outside the two centres
    // and keep the end values.
    ASSERT_TRUE(vel::imaging::resize_bilinear(src.view(), dst.view()));
    // Output centres at 0.25, 0.75, 1.25, 1.75 in source coordinates, pixel centres at 0.5
    // and 1.5; the ends are held.
    EXPECT_EQ(dst.pixels(), (std::vector<uint8_t>{0, 64, 191, 255}));
}

TEST(ResampleInterpolation, NearestPicksThePixelUnderEachCentre) {
    TestImage src(4, 2, 3);
    src.fill_random(3);
    TestImage up(8, 4, 3), down(2, 1, 3);
    // Enlarging by 2 maps output x to source x / 2.
    ASSERT_TRUE(vel::imaging::resample_nearest(src.view(), up.view()));
    ASSERT_TRUE(vel::imaging::resample_nearest(src.view(), down.view()));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(up.at(x, y, c), src.at(x / 2, y / 2, c));
    // Halving 4 x 2 to 2 x 1 puts output 0's centre at source 1.0, on the edge between pixels 0
    // and 1, and the check wants pixel 1: a tie goes to the higher index on both axes.
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(down.at(x, 0, c), src.at(2 * x + 1, 1, c));
}

// A mirrored picture resizes to the mirrored result: the weights are placed symmetrically
// (no half-pixel shift). One unit of difference is allowed where the exact-sum correction
// breaks a tie between two equal weights on different sides.
TEST(ResampleInterpolation, MirroringCommutesWithResizing) {
    TestImage src(23, 5, 1);
    src.fill_random(11);
    TestImage mirrored(23, 5, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 23; ++x) *mirrored.px(x, y) = src.at(22 - x, y, 0);
    for (const ResizeChoice& c : all_choices()) {
        // Box is 1 at -0.5 but 0 at +0.5, so its windows are not symmetric.
        if (c.method == ResizeMethod::Filtered && c.filter == Filter::Box) continue;  // half-open
        // Nearest breaks a tie toward the higher pixel, and a mirror turns that into the lower
        // one.
        if (c.method == ResizeMethod::NearestNeighbor) continue;
        for (int w : {7, 10, 41, 64}) {
            // The widths cover reductions (7, 10) and enlargements (41, 64) of the 23-pixel rows.
            TestImage a(w, 5, 1), b(w, 5, 1);
            ASSERT_TRUE(vel::imaging::resize(src.view(), a.view(), c));
            ASSERT_TRUE(vel::imaging::resize(mirrored.view(), b.view(), c));
            // Output x of the original is compared with output w - 1 - x of the mirrored picture.
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_NEAR(a.at(x, y, 0), b.at(w - 1 - x, y, 0), 1)
                        << describe(c) << " width " << w << " at " << x;
        }
    }
}

// Columns resize like rows: the vertical pass (with its ring of rows) and the horizontal
// pass weigh the same pixels. (The passes may pick different fixed-point precisions, so one
// unit of rounding difference is allowed; a wrong row in the ring shows as far more.)
TEST(ResampleInterpolation, ColumnsResizeLikeRows) {
    for (auto [in, out] : {std::pair{64, 192}, {100, 300}, {97, 31}, {31, 97}, {1000, 7}}) {
        // column is the transpose of row, 2 pixels wide and in tall; the loop below fills it by
        // swapping the coordinates.
        TestImage row(in, 2, 3), column(2, in, 3);
        row.fill_random(uint32_t(in));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < in; ++x)
                for (int c = 0; c < 3; ++c) column.px(y, x)[c] = row.at(x, y, c);
        for (const ResizeChoice& choice : all_choices()) {
            TestImage row_out(out, 2, 3), column_out(2, out, 3);
            ASSERT_TRUE(vel::imaging::resize(row.view(), row_out.view(), choice));
            ASSERT_TRUE(vel::imaging::resize(column.view(), column_out.view(), choice));
            // Each pixel of the column result is compared against the row result with its
            // coordinates swapped.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < out; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(column_out.at(y, x, c), row_out.at(x, y, c), 1)
                            << describe(choice) << ' ' << in << "->" << out << " at " << x;
        }
    }
}

// A smooth ramp stays close to the ideal resampled ramp under every filter (catches wrong
// centres, wrong stretching and weight overflow on large reductions).
TEST(ResampleInterpolation, LinearRampIsReproducedAwayFromTheEdges) {
    const int in_w = 1200;
    TestImage src(in_w, 2, 1);
    // The ramp runs from 20 up to about 186 and is truncated to integers, lying up to one unit
    // below the exact line.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < in_w; ++x) *src.px(x, y) = uint8_t(20 + x * 200 / in_w);
    for (const ResizeChoice& c : all_choices()) {
        for (int w : {30, 300, 1500}) {
            TestImage dst(w, 3, 1);
            ASSERT_TRUE(vel::imaging::resize(src.view(), dst.view(), c));
            // Away from the edges, where the kernels are cut short.
            for (int x = 6; x < w - 6; ++x) {
                // Output x maps to source (x + 0.5) * in_w / w - 0.5. With w = 300 and x = 10 that
                // is 41.5, which wants 20 + 41.5 / 6, about 26.9.
                const double centre = (x + 0.5) * in_w / w - 0.5;
                const double want = 20 + centre * 200 / in_w;
                // Two units leave room for the truncated ramp and for rounding.
                ASSERT_NEAR(dst.at(x, 1, 0), want, 2.0) << describe(c) << " width " << w;
            }
        }
    }
}

// A reduction by thousands, across both passes: the fixed-point weights are tiny, yet the
// result stays within rounding of the exact area mean of a smooth signal.
TEST(ResampleInterpolation, HugeReductionsStayAccurate) {
    const int n = 10000, out = 3;
    std::vector<double> signal(n);
    // The signal is floored so each sample is stored exactly as a byte and the expected means use
    // the same values.
    for (int i = 0; i < n; ++i) signal[i] = std::floor(128.0 + 100.0 * std::sin(i / 500.0));
    TestImage row(n, 1, 1), column(1, n, 1);
    for (int i = 0; i < n; ++i) *row.px(i, 0) = *column.px(0, i) = uint8_t(signal[i]);
    TestImage row_out(out, 1, 1), column_out(1, out, 1);
    ASSERT_TRUE(vel::imaging::resize_decimate(row.view(), row_out.view()));
    ASSERT_TRUE(vel::imaging::resize_decimate(column.view(), column_out.view()));
    for (int o = 0; o < out; ++o) {
        double sum = 0.0;
        // Each expected mean spans the integer range o * n / out to (o + 1) * n / out, 3333
        // samples each: 0 to 3332, 3333 to 6665, 6666 to 9998.
        for (int i = o * n / out; i < (o + 1) * n / out; ++i) sum += signal[i];
        const double mean = sum / (n / out);
        // The 0.55 allowance covers rounding to a byte plus the fraction of a sample by which each
        // true output area differs from these integer ranges.
        EXPECT_NEAR(row_out.at(o, 0, 0), mean, 0.55) << o;
        EXPECT_NEAR(column_out.at(0, o, 0), mean, 0.55) << o;
    }
}

TEST(ResampleBadInput, RefusedWithoutWriting) {
    TestImage src(8, 8, 4);
    src.fill_random(1);
    TestImage dst(4, 4, 4);
    // The destination's bytes are copied now and compared at the end, so any write by a refused
    // call shows up.
    const auto before = dst.bytes;
    ImageView ok_src = src.view(), ok_dst = dst.view();
    std::vector<std::pair<ImageView, ImageView>> cases;
    auto bad = ok_src;
    bad.data = nullptr;
    cases.push_back({bad, ok_dst});
    bad = ok_src;
    bad.bpp = 2;
    cases.push_back({bad, ok_dst});
    bad = ok_src;
    // The stride is one byte short of width times bpp, 8 x 4 = 32.
    bad.stride = 8 * 4 - 1;
    cases.push_back({bad, ok_dst});
    bad = ok_dst;
    bad.width = 0;
    cases.push_back({ok_src, bad});
    bad = ok_dst;
    bad.height = -3;
    cases.push_back({ok_src, bad});
    bad = ok_dst;
    bad.bpp = 3;  // differs from the source
    cases.push_back({ok_src, bad});
    // Destination overlapping the source.
    cases.push_back({ok_src, ImageView{src.bytes.data() + 8, 4, 4, 4, src.stride()}});
    for (const ResizeChoice& c : all_choices())
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_FALSE(vel::imaging::resize(cases[i].first, cases[i].second, c))
                << describe(c) << " case " << i;
    EXPECT_EQ(dst.bytes, before);
    // A filter number outside the named ones is refused by resize_filtered too.
    EXPECT_FALSE(vel::imaging::resize_filtered(ok_src, ok_dst, Filter(99)));
}

// The fast passes give exactly what the scalar reference passes give.
TEST(ResampleKernelsAgree, FastPassesMatchTheScalarReference) {
    using namespace vel::imaging::detail;
    std::mt19937 rng(5);
    for (int channels : {1, 3, 4, 8}) {
        // Filters 0, 1, 8, 10 and 13 are Box, Triangle, Lanczos3, Sinc and Catrom by the name
        // table.
        for (int f : {0, 1, 8, 10, 13}) {
            for (auto [in, out] : {std::pair{97, 31}, {31, 97}, {64, 64 * 3}, {400, 13}}) {
                AxisWeights w;
                // The weights get 255 as the largest sample value and kMidBits as the least
                // precision, to suit byte input to the horizontal pass.
                ASSERT_TRUE(build_weights(in, out, WeightKind::Scaled, kernel_spec(Filter(f)), 255,
                                          kMidBits, w));
                std::vector<uint8_t> src(size_t(in) * channels);
                for (auto& b : src) b = uint8_t(rng());
                // The horizontal pass can stop at int16 mid values or go straight to bytes, and
                // both forms are checked against their references.
                std::vector<int16_t> fast(size_t(out) * channels), ref(fast.size());
                horizontal_to_mid(src.data(), fast.data(), channels, w);
                horizontal_to_mid_reference(src.data(), ref.data(), channels, w);
                ASSERT_EQ(fast, ref) << channels << ' ' << f << ' ' << in << "->" << out;
                std::vector<uint8_t> fast8(fast.size()), ref8(fast.size());
                horizontal_to_bytes(src.data(), fast8.data(), channels, w);
                horizontal_to_bytes_reference(src.data(), ref8.data(), channels, w);
                ASSERT_EQ(fast8, ref8);
            }
        }
    }
    // The vertical pass is checked on its own with random rows and weights, over tap counts from 1
    // to 24 and row lengths that include 1 and odd sizes.
    for (int taps : {1, 2, 3, 6, 7, 24}) {
        for (size_t count : {size_t(1), size_t(15), size_t(64), size_t(1003)}) {
            std::vector<std::vector<int16_t>> rows(taps, std::vector<int16_t>(count));
            std::vector<const int16_t*> ptrs;
            for (auto& r : rows) {
                // Each row value lies between 0 and kMidMax.
                for (auto& v : r) v = int16_t(rng() % (kMidMax + 1));
                ptrs.push_back(r.data());
            }
            std::vector<int16_t> weights(taps);
            int32_t sum = 0;
            // Weights are drawn from -500 to 1499, and the last one makes the total exactly 1 <<
            // 14. With 24 taps that last weight ranges from 16384 - 34477 = -18093 to 16384 +
            // 11500 = 27884, inside int16.
            for (int k = 0; k + 1 < taps; ++k) sum += weights[k] = int16_t(int(rng() % 2000) - 500);
            weights[taps - 1] = int16_t((1 << 14) - sum);
            std::vector<uint8_t> fast(count), ref(count);
            vertical_to_bytes(ptrs.data(), weights.data(), taps, 14, fast.data(), count);
            vertical_to_bytes_reference(ptrs.data(), weights.data(), taps, 14, ref.data(), count);
            ASSERT_EQ(fast, ref) << taps << ' ' << count;
        }
    }
}

}  // namespace
