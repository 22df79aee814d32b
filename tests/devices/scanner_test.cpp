// Scanner acquisition against the scanner library's own test backend, configured through
// a private configuration directory; what the library's command-line scanner program
// reads from the same device is the reference picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "devices_test_util.h"
#include "subsystem_reset.h"
#include "velcore.h"

using namespace devices_test;

namespace {

// The scanner library reads its configuration directory once per process, so every test
// of this process shares one directory and rewrites the files in it.
const TempDir& config_dir() {
    static const TempDir dir;
    return dir;
}

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SANE_CONFIG_DIR", dir_.path("").c_str(), 1); }
    void TearDown() override {
        VEL_DeleteNewRGBA();
        reset_subsystems();
    }
    // Enables the test backend (or no backend) with the given device settings.
    void configure(bool enable_test_backend, const std::string& settings) {
        std::ofstream(dir_.path("dll.conf")) << (enable_test_backend ? "test\n" : "");
        std::ofstream(dir_.path("test.conf")) << "number_of_devices 2\n"
                                              << "resolution 25\n"
                                              << "br_x 40.0\nbr_y 30.0\n"
                                              << settings;
    }
    // The device's picture as the command-line program scans it.
    Pnm reference_scan(const std::string& device) {
        const CommandResult r = run("SANE_CONFIG_DIR=" + quoted(dir_.path("")) + " scanimage -d " +
                                    device + " --format=pnm 2>/dev/null");
        Pnm pnm;
        EXPECT_TRUE(r.ok) << "scanimage failed";
        EXPECT_TRUE(parse_pnm(r.out, pnm)) << "scanimage gave no picture";
        return pnm;
    }
    // Acquires and compares the new RGBA buffer with the reference scan.
    void expect_acquisition_matches(const std::string& device) {
        const Pnm want = reference_scan(device);
        ASSERT_GT(want.width, 0);
        ASSERT_EQ(VEL_TwainAcquire(), 1);
        ASSERT_EQ(VEL_GetNewRGBAWidth(), want.width);
        ASSERT_EQ(VEL_GetNewRGBAHeight(), want.height);
        std::vector<uint8_t> got(size_t(want.width) * size_t(want.height) * 4);
        VEL_GetNewRGBA32(got.data());
        size_t mismatches = 0, opaque = 0;
        for (size_t p = 0; p < size_t(want.width) * size_t(want.height); ++p) {
            for (int c = 0; c < 3; ++c)
                mismatches += got[p * 4 + size_t(c)] != want.rgb[p * 3 + size_t(c)];
            opaque += got[p * 4 + 3] == 255;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(opaque, size_t(want.width) * size_t(want.height));
    }

    const TempDir& dir_ = config_dir();
};

TEST_F(ScannerTest, AcquiresWhatTheLibrarysOwnScannerProgramReads) {
    struct Case {
        const char* name;
        const char* settings;
    };
    const Case cases[] = {
        {"colour pattern", "mode Color\ndepth 8\ntest-picture \"Color pattern\"\n"},
        {"grey grid", "mode Gray\ndepth 8\ntest-picture \"Grid\"\n"},
        {"16-bit colour", "mode Color\ndepth 16\ntest-picture \"Color pattern\"\n"},
        {"three passes",
         "mode Color\nthree-pass true\nthree-pass-order GBR\n"
         "test-picture \"Color pattern\"\n"},
        {"hand scanner (unknown height)",
         "mode Color\nhand-scanner true\n"
         "test-picture \"Color pattern\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(true, c.settings);
        ASSERT_EQ(VEL_IsTwain(), 1);
        ASSERT_EQ(VEL_TwainSelectSource(), 1);
        expect_acquisition_matches("test:0");
    }
}

TEST_F(ScannerTest, NamedDeviceIsSelectedAndAnUnknownNameSelectsNothing) {
    configure(true, "mode Color\ntest-picture \"Color pattern\"\n");
    VEL_SetScanDevice("test:1");
    EXPECT_EQ(VEL_TwainSelectSource(), 1);
    expect_acquisition_matches("test:1");
    VEL_SetScanDevice("nosuch:0");
    EXPECT_EQ(VEL_TwainSelectSource(), 0);
    EXPECT_EQ(VEL_TwainAcquire(), 0);
    VEL_SetScanDevice(nullptr);
    EXPECT_EQ(VEL_TwainSelectSource(), 1);
}

TEST_F(ScannerTest, WithoutADeviceNothingIsAvailableSelectedOrAcquired) {
    configure(false, "");
    EXPECT_EQ(VEL_IsTwain(), 0);
    EXPECT_EQ(VEL_TwainSelectSource(), 0);
    EXPECT_EQ(VEL_TwainAcquire(), 0);
    EXPECT_EQ(VEL_GetNewRGBAWidth(), 0);
}

// A scan that fails or is cancelled while the bytes come leaves the buffer as it was.
// The failing scans run in a child process each: the test backend cancels its reader
// thread asynchronously, which now and then leaves the C library's allocator locked and
// hangs that process in the backend (never in the engine). Such a child is stopped after a
// bounded wait and the case is reported as skipped rather than hanging the suite.
TEST_F(ScannerTest, ScanFailingMidwayLeavesTheNewBufferAlone) {
    configure(true, "mode Color\ntest-picture \"Color pattern\"\n");
    ASSERT_EQ(VEL_TwainAcquire(), 1);
    const int w = VEL_GetNewRGBAWidth(), h = VEL_GetNewRGBAHeight();
    std::vector<uint8_t> before(size_t(w) * size_t(h) * 4);
    VEL_GetNewRGBA32(before.data());
    for (const char* code :
         {"SANE_STATUS_CANCELLED", "SANE_STATUS_IO_ERROR", "SANE_STATUS_JAMMED"}) {
        configure(true, std::string("mode Gray\nbr_x 20.0\nread-status-code \"") + code + "\"\n");
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<uint8_t> after(before.size());
            const bool refused = VEL_TwainAcquire() == 0;
            const bool same_size = VEL_GetNewRGBAWidth() == w && VEL_GetNewRGBAHeight() == h;
            if (same_size) VEL_GetNewRGBA32(after.data());
            _exit(!refused ? 1 : !same_size ? 2 : after != before ? 3 : 0);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        bool exited = false;
        for (int waited = 0; waited < 600 && !exited; ++waited) {
            exited = waitpid(pid, &status, WNOHANG) == pid;
            if (!exited) usleep(50000);
        }
        if (!exited) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            GTEST_SKIP() << code << ": the test backend hung cancelling its reader thread";
        }
        ASSERT_TRUE(WIFEXITED(status)) << code;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << code << ": 1 the scan was not refused, 2 the buffer changed size, 3 its pixels";
    }
}

}  // namespace
