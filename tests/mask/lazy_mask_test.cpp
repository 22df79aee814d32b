// The mask's values are made resident only when the mask is first written; until then
// every value reads as open. Every export that reads or writes the mask must give exactly
// what it gives with a resident plane of open values, and exports that only read must
// leave the values unmade.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "brush/brush_planes.h"
#include "engine/dirty_rect.h"
#include "mask_fixture.h"

namespace {

using Seen = std::vector<int64_t>;

// Appends a byte buffer to what a run has seen.
template <class T>
void note(Seen& seen, const std::vector<T>& values) {
    seen.insert(seen.end(), values.begin(), values.end());
}

// A page-sized RGBA32 picture of seeded colours with runs of equal pixels, so that colour,
// range and difference selections pick some pixels and leave others.
std::vector<uint8_t> picture32(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < v.size(); i += 4) {
        if (i >= 4 && rng() % 3 == 0) {
            std::memcpy(&v[i], &v[i - 4], 4);
            continue;
        }
        for (size_t c = 0; c < 4; ++c) v[i + c] = uint8_t(rng() % 4 * 85);
    }
    return v;
}

struct MaskExportCase {
    const char* name;
    bool reads_only;  // the export never writes the mask
    std::function<void(Seen&)> run;
};

void PrintTo(const MaskExportCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture's page size (PageTest).
constexpr int kW = 16, kH = 12;

std::vector<MaskExportCase> mask_export_cases() {
    const auto pic = [](uint32_t seed) { return picture32(kW, kH, seed); };
    return {
        {"GetMask64", true,
         [](Seen& s) {
             for (int y = -1; y <= kH; y += 3)
                 for (int x = -1; x <= kW; x += 5) s.push_back(VEL_GetMask64(x, y));
         }},
        {"SaveMask", true,
         [](Seen& s) {
             std::vector<uint8_t> out(size_t(kW) * kH * 3 + 7, 9);
             VEL_SaveMask(out.data(), kW * 3);
             note(s, out);
         }},
        {"CreateImageFromMask", true, [](Seen&) { VEL_CreateImageFromMask(); }},
        {"CreateAlphaFromMask", true, [](Seen&) { VEL_CreateAlphaFromMask(); }},
        {"ApplyMaskToAlpha", true,
         [pic](Seen& s) {
             std::vector<uint8_t> p = pic(5);
             VEL_ApplyMaskToAlpha_RGBA32(p.data());
             note(s, p);
         }},
        {"OpenTheMask", true, [](Seen&) { VEL_ClearMask(0, 0, 0); }},
        {"MaskLineRLE", true,
         [](Seen& s) {
             std::vector<uint8_t> line(size_t(kW) * 4 + 16);
             for (int row : {0, kH - 1, kH}) {
                 s.push_back(VEL_GetMaskLineRLE(line.data(), row));
                 note(s, line);
             }
         }},
        {"MaskedLoads", true,
         [pic](Seen&) {
             const std::vector<uint8_t> p = pic(6);
             VEL_LoadRGBA32Layer(p.data(), kW * 4, 2, 0, 0, kW, kH, 1);
             VEL_LoadRGB24(p.data(), kW * 3, 1);
             VEL_LoadRGB24ToAlpha(p.data(), kW * 3, 1);
             std::vector<uint8_t> merged = p;  // the merged load weights its source in place
             VEL_LoadRGBA32Layer_BAD(merged.data(), 0, 2, kW, kH, 1);
         }},
        {"MaskedClears", true,
         [](Seen& s) {
             VEL_ClearMasked(10, 20, 30, 40);
             s.push_back(VEL_ClearMaskedAlpha(50, 60, 70, 80));
         }},
        {"AdjustByMask", true,
         [pic](Seen& s) {
             std::vector<uint8_t> p = pic(7);
             s.push_back(VEL_AdjustRGBA32RectByMaskAndTexture(p.data(), -3, 2, kW, kH));
             VEL_AdjustRGBA32ByMaskAndTexture(p.data(), kW, kH);
             note(s, p);
         }},
        {"RenderWithTint", true,
         [](Seen& s) {
             VEL_SetViewSize(kW * 2, kH * 2);
             VEL_DisplayMask(1);
             VEL_SetMaskOptions(255, 0, 0, 0, 0, 255, 0);
             for (int scale : {1, 2}) {
                 VEL_SetScale(scale, 1);
                 std::vector<uint8_t> out(size_t(kW) * 2 * kH * 2 * 3);
                 s.push_back(VEL_Render(out.data(), kW * 2 * 3, 0, 0, kW, kH));
                 note(s, out);
             }
         }},
        {"BlendBufferMask", true,
         [](Seen& s) {
             VEL_SetSize(8);
             VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 1, 60, 100, 0, 0, 0, 0, "", "", 0);
             VEL_SetColor(0x4000, 0x2000, 0x1000);
             // Cells the copy does not write hold whatever the allocator gave: start from
             // zeros so that only the written cells are compared.
             vel::LayerRecord& b = vel::brush::planes().blend_buffer;
             std::fill(b.px(), b.px() + b.pixels.size(), uint16_t{0});
             VEL_DoCopyBlendBufferMask(3, 4, 100);
             note(s, std::vector<uint16_t>(b.px(), b.px() + b.pixels.size()));
         }},
        {"MaskDisabledQueries", true,
         [](Seen& s) {
             VEL_EnableMask(0);
             s.push_back(VEL_GetMask64(2, 2));
             VEL_EnableMask(1);
             s.push_back(VEL_GetMask64(2, 2));
         }},
        {"UndoSaveOfAnUntouchedMask", true,
         [](Seen& s) {
             VEL_SetUndoLevels(3);
             VEL_SaveUndoBuffer(1, 1);
             VEL_SaveUndoBackBuffer(2);
             vel::widen_dirty(2, 3, 7, 6);
             VEL_SaveUndoBuffer(0, 1);
             s.push_back(VEL_GetUndoCount());
         }},
        // Writers: the values become resident and must come out as from an open plane.
        {"ProtectTheMask", false, [](Seen&) { VEL_ClearMask(0x8000, 0x9000, 0xa000); }},
        {"InvertMask", false, [](Seen&) { VEL_InvertMask(); }},
        {"LoadMask", false,
         [pic](Seen&) {
             const std::vector<uint8_t> p = pic(8);
             VEL_LoadMask(p.data(), kW * 3, kW - 3, kH - 2);
         }},
        {"MaskFromImage", false, [](Seen&) { VEL_CreateMaskFromImage(); }},
        {"MaskFromAlpha", false, [](Seen&) { VEL_CreateMaskFromAlpha(); }},
        {"MaskFromDiff", false,
         [pic](Seen&) {
             const std::vector<uint8_t> a = pic(9), b = pic(10);
             VEL_CreateMaskFromDiff_RGBA32(a.data(), b.data(), 0x1234);
         }},
        {"ColourSelections", false,
         [pic](Seen&) {
             const std::vector<uint8_t> p = pic(11);
             VEL_CreateMaskFromRGBAImageColor(p.data(), 85, 170, 0, 30);
             VEL_CreateMaskFromRGB24ImageColor(p.data(), 0, 85, 255, 60);
             VEL_CreateMaskFromRGBAImageColorRange(p.data(), 100, 100, 100, 20, 90);
             VEL_CreateMaskFromRGBAImageLuminanceRange(p.data(), 50, 60, 70, 10, 120);
             VEL_CreateMaskFromRGBAImageHueRange(p.data(), 255, 0, 0, 15, 150);
             VEL_CreateMaskFromRGBAImageAlphaRange(p.data(), 170, 5, 200);
         }},
        {"FloodMask", false,
         [](Seen&) {
             std::vector<uint8_t> flags(size_t(kW) * kH);
             for (size_t i = 0; i < flags.size(); ++i) flags[i] = uint8_t(i % 3 == 0);
             VEL_CreateMaskFromFloodMask(flags.data(), 77);
         }},
        {"PutMaskLine", false,
         [](Seen& s) {
             // A line read from a protected mask of another page is put into row 3.
             std::vector<uint8_t> line(size_t(kW) * 4 + 16);
             VEL_InvertMask();
             s.push_back(VEL_GetMaskLineRLE(line.data(), 0));
             VEL_InvertMask();
             s.push_back(VEL_PutMaskLineRLEBounded(line.data(), int32_t(line.size()), 3));
         }},
        {"SelectionTools", false,
         [](Seen&) {
             VEL_IPLMaskRectangle(2, 3, 9, 7, 40);
             VEL_IPLMaskEllipse(0, 0, 11, 9, 70);
         }},
        {"MaskDab", false,
         [](Seen&) {
             VEL_SetSize(8);
             VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 0, 0, "", "", 0);
             VEL_SetColor(0xff00, 0xff00, 0xff00);
             VEL_DrawDabGritMask(5, 5);
         }},
        {"UndoAndRedoOfAMaskChange", false,
         [](Seen& s) {
             VEL_SetUndoLevels(3);
             VEL_SaveUndoBuffer(1, 1);
             VEL_IPLMaskRectangle(1, 1, 4, 4, 100);
             VEL_SaveUndoBuffer(1, 1);
             VEL_Undo();
             s.push_back(VEL_GetMask64(2, 2));
             VEL_Redo();
             s.push_back(VEL_GetMask64(2, 2));
             VEL_Undo();
         }},
    };
}

}  // namespace

class LazyMask : public MaskTest, public ::testing::WithParamInterface<MaskExportCase> {
protected:
    // A fresh page with layer 2 painted, the mask resident from the start or not; runs the
    // case and returns what it returned and left: the layers, the mask, the last error.
    Seen run(bool resident_from_start) {
        TearDown();
        SetUp();
        const std::vector<uint8_t> p = picture32(kW, kH, 3);
        VEL_LoadRGBA32Layer(p.data(), kW * 4, 2, 0, 0, kW, kH, 0);
        if (resident_from_start) {
            EXPECT_NE(vel::writable_mask(), nullptr);
        }
        Seen seen;
        GetParam().run(seen);
        for (int n : {1, 2}) {
            const vel::LayerRecord& l = vel::page().layers[size_t(n)];
            note(seen, std::vector<uint16_t>(l.px(), l.px() + l.pixels.size()));
        }
        note(seen, mask_copy());
        const std::string detail = VEL_GetLastErrorDetail();
        seen.insert(seen.end(), detail.begin(), detail.end());
        return seen;
    }
};

TEST_P(LazyMask, BehavesAsAResidentOpenMask) {
    const Seen resident = run(true);
    const Seen lazy = run(false);
    // Readers leave the values unmade; writers make them.
    EXPECT_EQ(vel::mask_resident(), !GetParam().reads_only);
    ASSERT_EQ(lazy.size(), resident.size());
    for (size_t i = 0; i < lazy.size(); ++i) ASSERT_EQ(lazy[i], resident[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Exports, LazyMask, ::testing::ValuesIn(mask_export_cases()),
    [](const ::testing::TestParamInfo<MaskExportCase>& info) { return std::string(info.param.name); });

TEST_F(MaskTest, NewPageKeepsNoMaskValuesAndReadsOpen) {
    static_assert(kW == 16 && kH == 12, "the cases above assume the fixture's page size");
    EXPECT_TRUE(vel::mask_exists());
    EXPECT_FALSE(vel::mask_resident());
    for (int y : {0, kH - 1}) {
        EXPECT_EQ(mask_at(0, y), 65535);
        EXPECT_EQ(mask_at(kW - 1, y), 65535);
    }
    // The first write makes every other value open.
    set_mask(3, 4, 0x1200);
    EXPECT_TRUE(vel::mask_resident());
    EXPECT_EQ(mask_at(3, 4), 0x1200);
    EXPECT_EQ(mask_at(4, 4), 65535);
    EXPECT_EQ(mask_at(kW - 1, kH - 1), 65535);
    // A new page size starts unmade again.
    VEL_NewSize(nullptr, kW + 4, kH, 32, 0);
    EXPECT_FALSE(vel::mask_resident());
    EXPECT_EQ(vel::mask_plane().values, size_t(kW + 4) * kH);
}
