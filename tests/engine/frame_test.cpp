/*
 * Checks the frame-level exports: the length limits of the start directory and the last error, the
 * one-shot display-change flag, the memory figures and raw memory helpers, the system colour and
 * directory queries, and file renaming, including a move between two file systems. These exports
 * keep process-wide state that outlives each test. So a test that reads a flag first drains it
 * rather than assuming a fresh value.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/frame.h"
#include "platform/system.h"
#include "velcore.h"

// A length of 1023 is the longest kept. A 1024-character string and null both leave the value set
// before them in place.
TEST(Frame, StartDirAcceptsBelow1024Characters) {
    VEL_SetStartDir("/tmp/first");
    const std::string exact(1023, 'a');
    VEL_SetStartDir(exact.c_str());
    const std::string too_long(1024, 'b');
    VEL_SetStartDir(too_long.c_str());
    // The 1024-character string is ignored; the 1023-character one stays.
    EXPECT_EQ(std::string(vel::frame::start_dir()), exact);
    VEL_SetStartDir(nullptr);
    EXPECT_EQ(std::string(vel::frame::start_dir()), exact);
}

// An over-long error text is cut to 511 characters rather than refused, unlike the start
// directory. Null empties the text.
TEST(Frame, LastErrorKeeps511Characters) {
    const std::string text(600, 'x');
    VEL_SetLastError(text.c_str());
    EXPECT_EQ(std::strlen(VEL_GetLastError()), 511u);
    VEL_SetLastError("short");
    EXPECT_STREQ(VEL_GetLastError(), "short");
    VEL_SetLastError(nullptr);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST(Frame, DisplayChangeIsReportedOnce) {
    // Drains any change reported earlier in the process so the checks below start from no pending
    // change.
    while (VEL_IsDisplayChanged()) {
    }
    vel::platform::notify_display_changed();
    vel::platform::notify_display_changed();
    // The two notifications give a single 1 and then 0, so they are not counted.
    EXPECT_EQ(VEL_IsDisplayChanged(), 1);
    EXPECT_EQ(VEL_IsDisplayChanged(), 0);
}

TEST(Frame, MemoryFiguresAreConsistent) {
    const int total = VEL_GetTotalPhyMemory(), avail = VEL_GetAvailPhyMemory();
    EXPECT_GT(total, 0);
    EXPECT_GT(avail, 0);
    EXPECT_LE(avail, total);
    // The page and virtual figures are only checked against each other, not against the physical
    // ones.
    EXPECT_GE(VEL_GetTotalPgMemory(), VEL_GetAvailPgMemory());
    EXPECT_GT(VEL_GetAvailPgMemory(), 0);
    EXPECT_GT(VEL_GetAvailVirMemory(), 0);
    EXPECT_LE(VEL_GetAvailVirMemory(), VEL_GetTotalVirMemory());
}

TEST(Frame, MemoryUtilities) {
    char* block = static_cast<char*>(VEL_Alloc(16));
    ASSERT_NE(block, nullptr);
    std::strcpy(block, "abcdefgh");
    // Copying 6 bytes from offset 0 to offset 2 must act like memmove: "abcdefgh" becomes "ab"
    // followed by "abcdef".
    VEL_Memcpy(block + 2, block, 6);  // overlapping
    EXPECT_STREQ(block, "ababcdef");
    VEL_Memcpy(block, nullptr, 4);  // null source: nothing
    VEL_Memcpy(nullptr, block, 4);
    EXPECT_STREQ(block, "ababcdef");
    // BankAdrs hands back the pointer it is given. A negative size makes VEL_Alloc return null.
    EXPECT_EQ(BankAdrs(block), block);
    VEL_Free(block);
    VEL_Free(nullptr);
    EXPECT_EQ(VEL_Alloc(-5), nullptr);
    VEL_SetGrid(4);
    VEL_SetGridSpacing(8);
}

TEST(Frame, SystemQueries) {
    // Both colours must fit in the low 24 bits.
    EXPECT_EQ(VEL_GetWindowBackgroundColor() & ~0xFFFFFF, 0);
    EXPECT_EQ(VEL_GetWindowTextColor() & ~0xFFFFFF, 0);
    EXPECT_STREQ(VEL_GetDirInfo(), "/usr/share");
}

namespace {
std::string temp_path(const char* dir, const char* name) {
    // The process id in the name keeps files of test runs in parallel apart.
    return std::string(dir) + "/velcore_rename_" + std::to_string(getpid()) + "_" + name;
}
void write_file(const std::string& path, const char* text) { std::ofstream(path) << text; }
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(Frame, RenameMovesAndRefusesToOverwrite) {
    const std::string a = temp_path("/tmp", "a"), b = temp_path("/tmp", "b");
    std::remove(b.c_str());
    write_file(a, "one");
    // The first move succeeds and the source is gone. The second is refused because the target
    // exists, and the target keeps its first content.
    EXPECT_EQ(VEL_RenameFile(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(read_file(b), "one");
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    write_file(a, "two");
    EXPECT_EQ(VEL_RenameFile(a.c_str(), b.c_str()), 0);  // target exists
    EXPECT_EQ(read_file(b), "one");
    EXPECT_EQ(VEL_RenameFile("/nonexistent/x", "/tmp/y"), 0);
    EXPECT_EQ(VEL_RenameFile(nullptr, b.c_str()), 0);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(Frame, RenameMovesAcrossFileSystems) {
    // /dev/shm is a tmpfs on Linux; the working directory usually is not.
    if (access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
    const std::string a = temp_path("/dev/shm", "x");
    // The file moves from /dev/shm to the working directory, and the source must be gone
    // afterwards.
    const std::string b = temp_path(".", "y");
    std::remove(b.c_str());
    write_file(a, "across");
    EXPECT_EQ(VEL_RenameFile(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(read_file(b), "across");
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    std::remove(b.c_str());
}
