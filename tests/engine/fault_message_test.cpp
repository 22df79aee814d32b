// The fault messages of the guarded exports: each case runs in a child process, prepares
// the page under the normal limits, lowers the address-space limit to what the process
// uses plus a little, then makes the call whose allocation no longer fits (large blocks
// are taken from the system one by one, so no memory kept by the heap or the plane pool
// can serve it). The export
// must catch the fault and leave exactly its message as the last error.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "engine/plane_pool.h"
#include "imaging/picture_io.h"
#include "platform/system.h"
#include "velcore.h"

namespace {

namespace fs = std::filesystem;

// A 999 x 999 grey picture for the shape cases.
std::string shape_file() {
    const fs::path dir = fs::temp_directory_path() / ("velcore_fault_" + std::to_string(getpid()));
    fs::create_directories(dir);
    vel::imaging::Picture pic;
    pic.width = pic.height = 999;
    pic.bpp = 4;
    pic.pixels.assign(size_t(999) * 999 * 4, 128);
    const std::string file = (dir / "shape.png").string();
    vel::imaging::write_picture(file.c_str(), vel::imaging::FileType::Png, pic.view(),
                                vel::imaging::WriteOptions{});
    return file;
}

struct FaultCase {
    const char* message;
    void (*prepare)(const char* shape);  // under the normal limits
    void (*call)(const char* shape);     // under the lowered limit
};

}  // namespace

TEST(FaultMessages, EachGuardedExportRecordsItsOwnMessage) {
#ifdef VELCORE_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
    const std::string shape = shape_file();
    const FaultCase cases[] = {
        // Two page-sized byte planes for the blur: 16 MB each on a 4000 x 4000 page.
        {"BlurPaintLayerAlpha Excpt",
         [](const char*) {
             VEL_CreateImage(nullptr, 4000, 4000, 64, 0);
             VEL_CreatePaintLayer(100, "Normal");
         },
         [](const char*) { VEL_BlurPaintLayerAlpha(); }},
        // The picture is cached by the first call; the second needs 4 MB for the square.
        {"SetBrushShape Excpt",
         [](const char* file) {
             VEL_CreateImage(nullptr, 1000, 1000, 999, 0);
             VEL_SetSize(999);
             VEL_SetBrushShape(file, 0);
         },
         [](const char* file) { VEL_SetBrushShape(file, 0); }},
        {"SetTool Excpt",
         [](const char* file) {
             VEL_CreateImage(nullptr, 1000, 1000, 999, 0);
             VEL_SetSize(999);
             VEL_SetBrushShape(file, 0);
         },
         [](const char* file) {
             VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", file, 0);
         }},
        // The page-sized 8-bit copy the compressor reads: 16 MB on a 2000 x 2000 page.
        {"GetRGBA32Layer Excpt",
         [](const char*) {
             VEL_CreateImage(nullptr, 2000, 2000, 64, 0);
             VEL_CreateLayer(1, 2000, 2000);
         },
         [](const char*) {
             static uint8_t out[4096];
             VEL_GetRGBA32LayerCompressed(out, 0, sizeof out, 1, 6);
         }},
        // The 8-bit copy of a 999 x 999 image brush that the writer encodes: 4 MB.
        {"SaveImageBrush Excpt",
         [](const char* file) {
             VEL_CreateImage(nullptr, 1000, 1000, 999, 0);
             VEL_LoadImageBrush(file);
         },
         [](const char* file) {
             const std::string out = std::string(file) + ".saved.png";
             VEL_SaveImageBrush(out.c_str());
         }},
    };
    for (const FaultCase& c : cases) {
        const int status = run_in_child([&] {
            // Large blocks come from the system and go back to it when freed, so that
            // the lowered limit, not memory the heap kept from earlier work, decides.
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            c.prepare(shape.c_str());
            // Nor may a block the plane pool kept or free memory at the heap's top (in this
            // process or inherited from the parent's earlier work) serve it.
            vel::plane_pool::release_spare();
            malloc_trim(0);
            VEL_SetLastError("");
            if (std::strcmp(VEL_GetLastError(), "") != 0) return 10;
            if (!limit_address_space(uint64_t{2} << 20)) return 11;
            c.call(shape.c_str());
            if (std::strcmp(VEL_GetLastError(), c.message) == 0) return 0;
            std::fprintf(stderr, "last error: \"%s\"\n", VEL_GetLastError());
            return 12;
        });
        EXPECT_EQ(status, 0) << c.message;
    }
    std::error_code ec;
    fs::remove_all(fs::path(shape).parent_path(), ec);
}
