// Helpers of the picture file tests: a page with layers of given 16-bit content, reading
// files back with the imaging layer, and bytes of a file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/imaging_test_util.h"
#include "imaging/picture_io.h"
#include "subsystem_reset.h"
#include "velcore.h"

namespace files_test {

using vel::imaging::testing::TempDir;

inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool file_exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Every name in a directory (no dot entries), sorted.
inline std::vector<std::string> directory_names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Clean process state around every test; the page, when a test makes one, is deleted.
class FilesTest : public ::testing::Test {
protected:
    void TearDown() override {
        VEL_DeleteImage();
        VEL_DeleteNewRGBA();
        reset_subsystems();
    }
    // A page of w x h with layer slots 1..count created page-sized, visible, opaque,
    // "Normal", each filled by fill(slot, x, y, rgba16).
    template <class Fill>
    void make_page(int w, int h, int count, Fill fill) {
        VEL_CreateImage(nullptr, w, h, 32, 0);
        std::vector<uint16_t> px(static_cast<size_t>(w) * h * 4);
        for (int n = 1; n <= count; ++n) {
            VEL_CreateLayer(n, w, h);
            VEL_SetLayerOptions(n, 1, 0, 100, "Normal");
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    fill(n, x, y, &px[(static_cast<size_t>(y) * w + x) * 4]);
            VEL_SetLayerData(px.data(), n);
        }
        VEL_SetLayer(1);
    }
    TempDir dir_;
};

}  // namespace files_test
