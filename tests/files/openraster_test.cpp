// OpenRaster: a saved page loads back with every layer and option, the archive has the
// layout the format asks for, a file written by other tools loads, damaged files change
// nothing.
#include <zip.h>

#include <cstring>

#include "engine/page.h"
#include "files/openraster.h"
#include "files_test_util.h"

namespace files_test {
namespace {

using vel::page;

// Path of a fixture archive under the test data root; the test that loads it expects a 6 x 4 page
// with three layers.
std::string fixture_ora() {
    return std::string(VELCORE_TEST_DATA) + "/files/other-program.ora";
}

// Every entry of an archive, in order, with its compression method; and one entry's bytes.
struct Entry {
    std::string name;
    int method;
};
// Opens read-only and closes with zip_discard, so the archive on disk is never rewritten. An
// archive that cannot be opened gives an empty list, which the caller's ASSERT_FALSE turns into a
// failure rather than an out-of-range read. Entries whose stat fails are skipped, so a list
// position can differ from the archive index.
std::vector<Entry> entries(const std::string& path) {
    std::vector<Entry> out;
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) == 0)
            out.push_back({st.name, st.comp_method});
    }
    zip_discard(z);
    return out;
}
// Gives an empty string when the archive or the named entry cannot be opened. It reads 4096-byte
// chunks until zip_fread returns 0 or less, so a read error ends the text early instead of
// failing.
std::string entry_text(const std::string& path, const char* name) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) return "";
    std::string out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

// Sized from the page, width x height x 4 channels of 16 bits, so the caller must only ask for a
// layer that is page-sized.
std::vector<uint16_t> layer_pixels(int n) {
    std::vector<uint16_t> v(static_cast<size_t>(page().width) * page().height * 4);
    VEL_GetLayerData(v.data(), n);
    return v;
}

class OpenRasterTest : public FilesTest {
protected:
    // Slots 1, 2, 4 and 6 of a 7 x 5 page with 16-bit content whose low bytes matter.
    void make_stack() {
        // Slots 3 and 5 stay empty so that the save and load must keep gaps in the slot numbering.
        VEL_CreateImage(nullptr, 7, 5, 32, 0);
        // The seed is fixed, so every run builds the same content, and it is shared across layers,
        // so each layer gets different values.
        uint32_t seed = 99;
        std::vector<uint16_t> px(7 * 5 * 4);
        for (int n : {1, 2, 4, 6}) {
            VEL_CreateLayer(n, 7, 5);
            for (auto& v : px) {
                // The uint32_t arithmetic wraps modulo 2^32. Taking the high 16 bits of the state
                // gives samples whose low bytes vary, so a round trip through 8 bits would show.
                seed = seed * 1664525u + 1013904223u;
                v = static_cast<uint16_t>(seed >> 16);
            }
            VEL_SetLayerData(px.data(), n);
        }
        // Options follow the data. The percents 100, 64, 0 and 37 map to the stored opacities
        // checked in the save-and-load test.
        VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
        VEL_SetLayerOptions(2, 1, 1, 64, "Multiply");
        VEL_SetLayerOptions(4, 0, 0, 0, "Alpha Invert");
        VEL_SetLayerOptions(6, 1, 0, 37, "Dodge");
        // Slot 4 is made current so the load test can see that loading picks the topmost layer (6)
        // instead of keeping this one.
        VEL_SetLayer(4);
    }
};

TEST_F(OpenRasterTest, SavedStackLoadsBackWithEveryLayerAndOption) {
    make_stack();
    std::vector<std::vector<uint16_t>> pixels;
    // Snapshot of every slot before saving, with an empty vector for a slot without pixels, so
    // gaps are compared as well as contents.
    for (int n = 0; n < vel::kLayerSlots; ++n)
        pixels.push_back(page().layers[n].has_pixels() ? layer_pixels(n) : std::vector<uint16_t>{});
    const std::string path = dir_.path("page.ora");
    ASSERT_EQ(VEL_SavePageToOpenRaster(path.c_str()), 1);
    // Stored opacity is the percent times 2.56, truncated: 64 gives 163.84, so 163; 37 gives
    // 94.72, so 94; 100 gives 256; 0 gives 0.
    const struct {
        int n, visible, lock, opacity;
        const char* mode;
    } want[] = {{1, 1, 0, 256, "Normal"}, {2, 1, 1, 163, "Multiply"},
                {4, 0, 0, 0, "Alpha Invert"}, {6, 1, 0, 94, "Dodge"}};
    // Another page in between: the load replaces it whole.
    VEL_DeleteImage();
    // A different size and an extra slot 3, so any leftover width, height or layer would show
    // after the load.
    VEL_CreateImage(nullptr, 30, 20, 32, 0);
    VEL_CreateLayer(3, 30, 20);
    ASSERT_EQ(VEL_LoadPageFromOpenRaster(path.c_str()), 1);
    EXPECT_EQ(page().width, 7);
    EXPECT_EQ(page().height, 5);
    EXPECT_EQ(VEL_GetLayerNum(), 6);  // the topmost layer is current
    for (int n = 0; n < vel::kLayerSlots; ++n) {
        SCOPED_TRACE("slot " + std::to_string(n));
        const vel::LayerRecord& l = page().layers[n];
        // ASSERT stops at a mismatch in which slots hold pixels, before the vectors would be
        // compared against the wrong expectation.
        ASSERT_EQ(l.has_pixels(), !pixels[n].empty());
        if (l.has_pixels()) {
            EXPECT_EQ(layer_pixels(n), pixels[n]);
        }
    }
    for (const auto& w : want) {
        SCOPED_TRACE(w.mode);
        const vel::LayerRecord& l = page().layers[w.n];
        EXPECT_EQ(l.visible, w.visible);
        EXPECT_EQ(l.alpha_lock, w.lock);
        EXPECT_EQ(l.opacity, w.opacity);  // trunc(percent x 2.56)
        EXPECT_STREQ(l.mode_name, w.mode);
    }
}

TEST_F(OpenRasterTest, ArchiveHasTheFormatsLayout) {
    make_stack();
    const std::string path = dir_.path("layout.ora");
    ASSERT_EQ(VEL_SavePageToOpenRaster(path.c_str()), 1);
    // The mimetype comes first, stored, without an extra field: its text at offset 38.
    const std::vector<uint8_t> bytes = file_bytes(path);
    // A local file header is 30 bytes. The 8-byte name "mimetype" starts at 30, so with no extra
    // field the 16 stored bytes run from 38 to 54. The 24-byte comparison checks the name and the
    // content together.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 54), "mimetypeimage/openraster");
    const std::vector<Entry> list = entries(path);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "mimetype");
    // ZIP_CM_STORE means the entry is not compressed, so its text is readable at a fixed offset.
    EXPECT_EQ(list[0].method, ZIP_CM_STORE);
    std::vector<std::string> names;
    for (const auto& e : list) names.push_back(e.name);
    // Layer files are named by their slot with two digits. Slots 3 and 5 have no file.
    for (const char* needed : {"stack.xml", "mergedimage.png", "Thumbnails/thumbnail.png",
                               "data/layer01.png", "data/layer02.png", "data/layer04.png",
                               "data/layer06.png"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    const std::string xml = entry_text(path, "stack.xml");
    // Top layer first; modes with an OpenRaster operation use it, the others keep ours.
    EXPECT_LT(xml.find("layer06"), xml.find("layer04"));
    EXPECT_LT(xml.find("layer02"), xml.find("layer01"));
    EXPECT_NE(xml.find("composite-op=\"svg:color-dodge\""), std::string::npos);
    EXPECT_NE(xml.find("composite-op=\"svg:multiply\""), std::string::npos);
    EXPECT_NE(xml.find("vel:blend-mode=\"Alpha Invert\""), std::string::npos);
    // Slot 4 is the only hidden layer, saved with visible 0.
    EXPECT_NE(xml.find("visibility=\"hidden\""), std::string::npos);
    // 163/256 is exact in binary, so the decimal text can be matched exactly.
    EXPECT_NE(xml.find("opacity=\"0.63671875\""), std::string::npos);  // 163 / 256
    // The composed picture is the merge's high bytes.
    const std::string merged = entry_text(path, "mergedimage.png");
    vel::imaging::Picture pic;
    // Read as 8-bit RGBA, so each sample must equal the high byte of the 16-bit merge, e.g. 0xABCD
    // gives 0xAB.
    ASSERT_TRUE(vel::imaging::read_picture_memory(
        reinterpret_cast<const uint8_t*>(merged.data()), merged.size(), pic, 4));
    ASSERT_EQ(pic.width, 7);
    ASSERT_EQ(pic.height, 5);
    std::vector<uint16_t> flat(7 * 5 * 4);
    // The merge is computed again from the still-loaded page, so the comparison does not depend on
    // what the save produced.
    VEL_Merge(flat.data());
    for (size_t i = 0; i < flat.size(); ++i) ASSERT_EQ(pic.pixels[i], flat[i] >> 8) << i;
    const std::string thumb = entry_text(path, "Thumbnails/thumbnail.png");
    int tw = 0, th = 0;
    // Only the size is read. For a page this small the thumbnail has the page's own size.
    ASSERT_TRUE(vel::imaging::picture_info_memory(reinterpret_cast<const uint8_t*>(thumb.data()),
                                                  thumb.size(), nullptr, &tw, &th, nullptr));
    EXPECT_EQ(tw, 7);
    EXPECT_EQ(th, 5);
}

TEST_F(OpenRasterTest, FileOfOtherToolsLoads) {
    // Loaded with no page present, since TearDown of the previous test deleted it.
    ASSERT_EQ(VEL_LoadPageFromOpenRaster(fixture_ora().c_str()), 1);
    ASSERT_EQ(page().width, 6);
    ASSERT_EQ(page().height, 4);
    // Bottom first from slot 1: paper, ink, sketch.
    const vel::LayerRecord& paper = page().layers[1];
    const vel::LayerRecord& ink = page().layers[2];
    const vel::LayerRecord& sketch = page().layers[3];
    ASSERT_TRUE(paper.has_pixels() && ink.has_pixels() && sketch.has_pixels());
    // The fixture has three layers, so slot 4 stays empty.
    EXPECT_FALSE(page().layers[4].has_pixels());
    EXPECT_EQ(paper.visible, 1);
    EXPECT_EQ(paper.opacity, 256);
    EXPECT_STREQ(paper.mode_name, "Normal");
    EXPECT_EQ(ink.visible, 1);
    // 128 of 256 is half opacity.
    EXPECT_EQ(ink.opacity, 128);
    EXPECT_STREQ(ink.mode_name, "Multiply");
    EXPECT_EQ(sketch.visible, 0);  // inside a hidden stack
    EXPECT_STREQ(sketch.mode_name, "Normal");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const uint16_t* p = paper.at(x, y);
            // 8-bit samples are widened by a shift of 8 (200 becomes 51200), not scaled by 257.
            EXPECT_EQ(p[0], 200 * 256);
            EXPECT_EQ(p[1], 180 * 256);
            EXPECT_EQ(p[2], 160 * 256);
            EXPECT_EQ(p[3], 255 * 256);
            // Ink covers x 2 to 4 and y 1 to 2.
            const bool inked = x >= 2 && x < 5 && y >= 1 && y < 3;
            const uint16_t* q = ink.at(x, y);
            EXPECT_EQ(q[0], inked ? 255 * 256 : 0);
            EXPECT_EQ(q[1], 0);
            // The inked red stays 255 * 256 while alpha is 128 * 256, so colour is kept
            // unpremultiplied. Outside the ink everything is 0.
            EXPECT_EQ(q[3], inked ? 128 * 256 : 0);
            // The sketch is an opaque blue 2 x 2 block at the top left.
            const bool sketched = x < 2 && y < 2;
            EXPECT_EQ(sketch.at(x, y)[2], sketched ? 255 * 256 : 0);
            EXPECT_EQ(sketch.at(x, y)[3], sketched ? 255 * 256 : 0);
        }
}

TEST_F(OpenRasterTest, DamagedFilesLeaveThePageAsItWas) {
    make_stack();
    const std::string good = dir_.path("good.ora");
    ASSERT_EQ(VEL_SavePageToOpenRaster(good.c_str()), 1);
    const std::vector<uint8_t> bytes = file_bytes(good);
    // Writes the first n bytes of data to a fresh file in the test directory and returns its path.
    auto write = [&](const std::string& name, const void* data, size_t n) {
        const std::string p = dir_.path(name);
        std::ofstream(p, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        return p;
    };
    // An archive that names a layer it does not hold, and one with a canvas too large.
    auto zip_with = [&](const std::string& name, const std::string& xml) {
        const std::string p = dir_.path(name);
        int err = 0;
        // ZIP_TRUNCATE replaces any file of that name. The buffers are not freed by libzip (freep
        // 0). They are read at zip_close, while xml is still alive.
        zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        zip_file_add(z, "mimetype", zip_source_buffer(z, "image/openraster", 16, 0), 0);
        zip_file_add(z, "stack.xml", zip_source_buffer(z, xml.data(), xml.size(), 0), 0);
        zip_close(z);
        return p;
    };
    // Cases: half a good archive, one missing its first 100 bytes, bare text, a stack naming an
    // absent layer, a 20000-wide canvas, cut-off XML, a path that does not exist, and the
    // directory itself.
    const std::string cases[] = {
        write("half.ora", bytes.data(), bytes.size() / 2),
        write("tail.ora", bytes.data() + 100, bytes.size() - 100),
        write("text.ora", "image/openraster", 16),
        zip_with("missing-layer.ora",
                 "<image w='7' h='5'><stack><layer src='data/none.png'/></stack></image>"),
        zip_with("huge.ora", "<image w='20000' h='5'><stack></stack></image>"),
        zip_with("broken-xml.ora", "<image w='7' h='5'><stack><layer src='a.png'"),
        dir_.path("no-such.ora"),
        dir_.path(""),
    };
    // Slot 2 before any load attempt. Each failure must keep the width, current slot 4 and these
    // pixels.
    const std::vector<uint16_t> before = layer_pixels(2);
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(VEL_LoadPageFromOpenRaster(c.c_str()), 0);
        EXPECT_EQ(page().width, 7);
        EXPECT_EQ(VEL_GetLayerNum(), 4);
        EXPECT_EQ(layer_pixels(2), before);
    }
}

TEST_F(OpenRasterTest, SaveWithoutPageOrIntoAMissingDirectoryWritesNothing) {
    // No page exists yet, so nothing can be saved.
    EXPECT_EQ(VEL_SavePageToOpenRaster(dir_.path("a.ora").c_str()), 0);
    make_stack();
    EXPECT_EQ(VEL_SavePageToOpenRaster(dir_.path("none/a.ora").c_str()), 0);
    EXPECT_EQ(VEL_SavePageToOpenRaster(nullptr), 0);
    // None of the three failed saves may leave a file or temporary behind.
    EXPECT_TRUE(directory_names(dir_.path("")).empty());
}

}  // namespace
}  // namespace files_test
