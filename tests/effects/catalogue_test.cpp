// Properties every built effect of the catalogue must have, walked from the catalogue
// itself so that each recipe is held to them as soon as it is built: any settings on any
// page size run without fault (the sanitizer build checks every access), the same call on
// the same picture gives the same result, and a protected half of the mask stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "effects/effect_page.h"
#include "velcore.h"

namespace {

using vel::effects::catalogue;
using vel::effects::CatalogueRow;

int32_t apply(const char* name, int32_t seed, int32_t s, int32_t o, int32_t colour = 0x336699) {
    const auto mirrored =
        static_cast<int32_t>(std::clamp<int64_t>(1000 - int64_t{s}, INT32_MIN, INT32_MAX));
    return VEL_IPLImageProcess(0, name, seed, s, s / 2, mirrored, s, s, s, o, o, o, o, o, o, o,
                               o, colour & 255, (colour >> 8) & 255, colour >> 16, nullptr);
}

std::vector<size_t> built_rows() {
    std::vector<size_t> rows;
    for (size_t i = 0; i < catalogue().size(); ++i)
        if (catalogue()[i].recipe) rows.push_back(i);
    return rows;
}

TEST(EffectCatalogue, HoldsEveryNameOnceAndFindsOnlyExactNames) {
    ASSERT_EQ(catalogue().size(), 159u);
    std::set<std::string> names;
    for (const CatalogueRow& row : catalogue()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(vel::effects::find_effect(row.name), &row);
    }
    EXPECT_STREQ(catalogue().front().name, "Charcoal");
    EXPECT_STREQ(catalogue().back().name, "Lua Filter");
    for (const char* near : {"gaussian blur", "Gaussian Blur ", "Gaussian  Blur", "Gaussian", ""})
        EXPECT_EQ(vel::effects::find_effect(near), nullptr) << '"' << near << '"';
    EXPECT_EQ(vel::effects::find_effect(nullptr), nullptr);
}

TEST(EffectCatalogue, NearNamesChangeNothingAndMissingBuffersGiveZero) {
    EffectPage page(9, 7);
    const std::vector<uint16_t> before = page.layer();
    for (const char* near : {"negative", "Horizontal flip", "Blur ", "Lua filter", "x"}) {
        EXPECT_EQ(apply(near, 1, 500, 0), 1) << near;
        EXPECT_EQ(page.layer(), before) << near;
    }
    EXPECT_STREQ(VEL_GetLastError(), "");
    VEL_IPLFreeDstBuffer32();
    for (size_t i : built_rows()) {
        EXPECT_EQ(apply(catalogue()[i].name, 1, 500, 0), 0) << catalogue()[i].name;
        EXPECT_EQ(page.layer(), before) << catalogue()[i].name;
    }
}

class EveryBuiltEffect : public ::testing::TestWithParam<size_t> {
protected:
    const char* name() const { return catalogue()[GetParam()].name; }
};

// Sliders at the ends of their range and far outside it, options of every kind, pages down
// to one pixel: the call runs, reports 1 and records no fault.
TEST_P(EveryBuiltEffect, RunsWithAnySettingsOnAnyPageSize) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{13, 5}}) {
        EffectPage page(w, h);
        for (const int32_t s : {0, 1000, -100000, 100000, INT32_MIN})
            for (const int32_t o : {0, 1, -1, 0x1FF, INT32_MAX}) {
                page.restore();
                EXPECT_EQ(apply(name(), s ^ o, s, o, o), 1)
                    << name() << " on " << w << "x" << h << " s " << s << " o " << o;
                EXPECT_STREQ(VEL_GetLastError(), "") << name() << " s " << s << " o " << o;
            }
    }
}

// The same call on the same picture gives the same layer, whatever the previous call left
// in the processing destination.
TEST_P(EveryBuiltEffect, IsRepeatable) {
    EffectPage page(24, 17);
    for (const int32_t s : {500, 900}) {
        page.restore();
        apply(name(), 77, s, 1);
        const std::vector<uint16_t> first = page.layer();
        page.restore();
        apply(name(), 77, s, 1);
        EXPECT_EQ(page.layer(), first) << name() << " s " << s;
    }
}

// With the right half of the mask protected, the right half of the layer keeps every value.
TEST_P(EveryBuiltEffect, LeavesTheProtectedHalfOfTheMask) {
    EffectPage page(20, 12);
    VEL_ClearMask(0, 0, 0);
    VEL_IPLMaskRectangle(10, 0, 19, 11, 100);
    page.restore();
    const std::vector<uint16_t> before = page.layer();
    apply(name(), 5, 800, 1);
    const std::vector<uint16_t> after = page.layer();
    for (int y = 0; y < page.h(); ++y)
        for (int x = 10; x < page.w(); ++x)
            for (int c = 0; c < 4; ++c) {
                const size_t i = (size_t(y) * page.w() + x) * 4 + c;
                ASSERT_EQ(after[i], before[i]) << name() << " at " << x << "," << y << " c" << c;
            }
}

std::string row_label(const ::testing::TestParamInfo<size_t>& info) {
    std::string label;
    for (const char* p = catalogue()[info.param].name; *p; ++p)
        label += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return label;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryBuiltEffect, ::testing::ValuesIn(built_rows()),
                         row_label);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryBuiltEffect);

}  // namespace
