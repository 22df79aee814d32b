// The clipboard and screen capture on a real X server: each test starts its own Xvfb on a
// free display number and stops it at the end; independent clients (xclip, xsetroot)
// exchange pictures with the engine. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/imaging_test_util.h"
#include "imaging/picture_io.h"
#include "platform/clipboard.h"
#include "subsystem_reset.h"
#include "velcore.h"

// Last: the X headers define short macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>

namespace {

bool have_program(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A picture whose every pixel differs, with varying alpha.
std::vector<uint8_t> pattern(int w, int h, bool opaque) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &v[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = opaque ? 255 : static_cast<uint8_t>(1 + (x + y) % 255);
        }
    return v;
}

// Noise that compresses badly, so that the transfers are larger than one request.
std::vector<uint8_t> noise(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
    uint32_t s = 12345;
    for (size_t i = 0; i < v.size(); ++i) {
        s = s * 1103515245u + 12345u;
        v[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(s >> 24);
    }
    return v;
}

class X11ClipboardTest : public ::testing::Test {
protected:
    static constexpr int kScreenW = 320;
    static constexpr int kScreenH = 240;

    void SetUp() override {
        if (!have_program("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        const char* old = std::getenv("DISPLAY");
        had_display_ = old != nullptr;
        if (old) old_display_ = old;
        ASSERT_TRUE(start_server());
        vel::platform::set_clipboard_backend(nullptr);
        ASSERT_STREQ(vel::platform::clipboard_backend_name(), "x11");
    }
    void TearDown() override {
        vel::platform::set_clipboard_timeout_ms(0);
        VEL_DeleteImage();
        reset_subsystems();
        if (server_ > 0) {
            kill(server_, SIGTERM);
            int status = 0;
            waitpid(server_, &status, 0);
        }
        if (had_display_)
            setenv("DISPLAY", old_display_.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    // Starts Xvfb, which picks a free display number and writes it to a pipe.
    bool start_server() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    // A page with the mask off, so that copies carry the layer's alpha unchanged.
    static void make_page(int w, int h) {
        VEL_CreateImage(nullptr, w, h, 32, 0);
        VEL_CreateLayer(2, w, h);  // transparent, unlike the white background in slot 1
        VEL_SetLayer(2);
        VEL_EnableMask(0);
    }
    // Runs an xclip that offers a file, and waits until it owns the selection (xclip takes
    // it only after going into the background).
    void offer_with_xclip(const char* media, const std::string& path) {
        Display* d = XOpenDisplay(display_.c_str());
        ASSERT_NE(d, nullptr);
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        const Window before = XGetSelectionOwner(d, clipboard);
        ASSERT_EQ(std::system((std::string("xclip -selection clipboard -t ") + media + " -i " +
                               path).c_str()), 0);
        Window now = before;
        for (int i = 0; i < 500 && now == before; ++i) {
            usleep(10000);
            now = XGetSelectionOwner(d, clipboard);
        }
        XCloseDisplay(d);
        ASSERT_NE(now, before) << "xclip did not take the selection";
    }
    static std::vector<uint8_t> new_rgba() {
        std::vector<uint8_t> v(static_cast<size_t>(VEL_GetNewRGBAWidth()) * VEL_GetNewRGBAHeight() * 4);
        VEL_GetNewRGBA32(v.data());
        return v;
    }
    static std::vector<uint8_t> read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    pid_t server_ = -1;
    std::string display_;
    bool had_display_ = false;
    std::string old_display_;
    vel::imaging::testing::TempDir dir_;
};

TEST_F(X11ClipboardTest, CopyThenPasteThroughTheSelection) {
    const int w = 64, h = 48;
    make_page(w, h);
    const std::vector<uint8_t> pic = pattern(w, h, false);
    VEL_LoadRGBA32Layer(pic.data(), w * 4, 2, 0, 0, w, h, 0);
    VEL_ToClipboard();
    ASSERT_EQ(VEL_FromClipboard(), 1);
    ASSERT_EQ(VEL_GetNewRGBAWidth(), w);
    ASSERT_EQ(VEL_GetNewRGBAHeight(), h);
    EXPECT_EQ(new_rgba(), pic);
    // A second copy takes the selection from the first owner and is the one read.
    const std::vector<uint8_t> small = pattern(5, 3, true);
    std::vector<uint8_t> copy = small;
    VEL_RGBA32ToClipboard(copy.data(), 5, 3);
    ASSERT_EQ(VEL_FromClipboard(), 1);
    EXPECT_EQ(new_rgba(), small);
}

TEST_F(X11ClipboardTest, LargePicturesTravelInPieces) {
    const int w = 1200, h = 900;  // several requests' worth in either format
    make_page(w, h);
    std::vector<uint8_t> pic = noise(w, h);
    VEL_RGBA32ToClipboard(pic.data(), w, h);
    ASSERT_EQ(VEL_FromClipboard(), 1);
    EXPECT_EQ(new_rgba(), pic);
    if (!have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
    const std::string path = dir_.path("big.bmp");
    ASSERT_EQ(std::system(("xclip -selection clipboard -t image/bmp -o > " + path).c_str()), 0);
    vel::imaging::Picture got;
    ASSERT_TRUE(vel::imaging::read_picture(path.c_str(), got, 4));
    EXPECT_EQ(got.pixels, pic);
    // And the other way: another client's large PNG arrives in increments.
    const std::vector<uint8_t> other = noise(w, h - 1);
    std::vector<uint8_t> px = other;
    const std::string png = dir_.path("big.png");
    ASSERT_TRUE(vel::imaging::write_picture(png.c_str(), vel::imaging::FileType::Png,
                                            {px.data(), w, h - 1, 4, w * 4}));
    offer_with_xclip("image/png", png);
    ASSERT_EQ(VEL_FromClipboard(), 1);
    EXPECT_EQ(VEL_GetNewRGBAHeight(), h - 1);
    EXPECT_EQ(new_rgba(), other);
}

TEST_F(X11ClipboardTest, AnotherClientReadsWhatWeOffer) {
    if (!have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
    const int w = 40, h = 30;
    make_page(w, h);
    const std::vector<uint8_t> pic = pattern(w, h, false);
    VEL_LoadRGBA32Layer(pic.data(), w * 4, 2, 0, 0, w, h, 0);
    VEL_ToClipboard();
    const std::string targets = dir_.path("targets.txt");
    ASSERT_EQ(std::system(("xclip -selection clipboard -t TARGETS -o > " + targets).c_str()), 0);
    const std::vector<uint8_t> t = read_file(targets);
    const std::string listed(t.begin(), t.end());
    EXPECT_NE(listed.find("image/png"), std::string::npos);
    EXPECT_NE(listed.find("image/bmp"), std::string::npos);
    // The PNG equals the layer, alpha included.
    const std::string png = dir_.path("out.png");
    ASSERT_EQ(std::system(("xclip -selection clipboard -t image/png -o > " + png).c_str()), 0);
    vel::imaging::Picture got;
    ASSERT_TRUE(vel::imaging::read_picture(png.c_str(), got, 4));
    std::vector<uint8_t> layer(pic.size());
    VEL_GetRGBA32(layer.data(), w * 4);
    EXPECT_EQ(got.width, w);
    EXPECT_EQ(got.pixels, layer);
    // The BMP starts with its file header and carries the same picture.
    const std::string bmp = dir_.path("out.bmp");
    ASSERT_EQ(std::system(("xclip -selection clipboard -t image/bmp -o > " + bmp).c_str()), 0);
    const std::vector<uint8_t> bytes = read_file(bmp);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    ASSERT_TRUE(vel::imaging::read_picture(bmp.c_str(), got, 3));
    for (size_t i = 0, j = 0; i < layer.size(); i += 4, j += 3)
        ASSERT_EQ(0, std::memcmp(&got.pixels[j], &layer[i], 3)) << i / 4;
}

TEST_F(X11ClipboardTest, WePasteWhatAnotherClientOffers) {
    if (!have_program("xclip")) GTEST_SKIP() << "xclip is not installed";
    const int w = 33, h = 21;
    make_page(100, 100);
    const std::vector<uint8_t> pic = pattern(w, h, false);
    struct Case {
        vel::imaging::FileType type;
        const char* name;
        const char* media;
        bool alpha;
    };
    for (const Case& c : {Case{vel::imaging::FileType::Png, "in.png", "image/png", true},
                          Case{vel::imaging::FileType::Bmp, "in.bmp", "image/bmp", false}}) {
        const std::string path = dir_.path(c.name);
        std::vector<uint8_t> px = pic;
        ASSERT_TRUE(vel::imaging::write_picture(path.c_str(), c.type, {px.data(), w, h, 4, w * 4}));
        // xclip serves the selection from a background process of its own.
        offer_with_xclip(c.media, path);
        ASSERT_EQ(VEL_FromClipboard(), 1) << c.media;
        const std::vector<uint8_t> got = new_rgba();
        ASSERT_EQ(VEL_GetNewRGBAWidth(), w);
        for (size_t i = 0; i < pic.size(); i += 4) {
            ASSERT_EQ(0, std::memcmp(&got[i], &pic[i], 3)) << c.media << " " << i / 4;
            ASSERT_EQ(got[i + 3], c.alpha ? pic[i + 3] : 255) << c.media;
        }
    }
    // And a centred paste of it lands in the layer.
    ASSERT_EQ(VEL_FromClipboardInto(50, 50, 1), 1);
    std::vector<uint8_t> layer(100 * 100 * 4);
    VEL_GetRGBA32(layer.data(), 400);
    EXPECT_EQ(0, std::memcmp(&layer[(34 * 100 + 34) * 4], &pic[0], 3));
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersGivesNoPicture) {
    make_page(16, 16);
    // This connection takes the selection and never reads its requests.
    Display* silent = XOpenDisplay(display_.c_str());
    ASSERT_NE(silent, nullptr);
    const Window w = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(silent, "CLIPBOARD", False);
    XSetSelectionOwner(silent, clipboard, w, CurrentTime);
    XSync(silent, False);
    ASSERT_EQ(XGetSelectionOwner(silent, clipboard), w);
    vel::platform::set_clipboard_timeout_ms(200);
    EXPECT_EQ(VEL_FromClipboard(), 0);
    EXPECT_EQ(VEL_FromClipboardInto(0, 0, 0), 0);
    XCloseDisplay(silent);
    // With the owner gone there is simply no picture.
    EXPECT_EQ(VEL_FromClipboard(), 0);
}

TEST_F(X11ClipboardTest, ScreenCaptureReadsTheRootWindow) {
    if (!have_program("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
    ASSERT_EQ(std::system("xsetroot -solid '#336699'"), 0);
    ASSERT_EQ(VEL_ScreenCapture(), 1);
    ASSERT_EQ(VEL_GetNewRGBAWidth(), kScreenW);
    ASSERT_EQ(VEL_GetNewRGBAHeight(), kScreenH);
    const std::vector<uint8_t> got = new_rgba();
    const std::array<uint8_t, 4> expected{0x33, 0x66, 0x99, 0xFF};
    for (size_t i = 0; i < got.size(); i += 4)
        ASSERT_EQ(0, std::memcmp(&got[i], expected.data(), 4)) << i / 4;
    make_page(kScreenW + 10, 8);
    ASSERT_EQ(VEL_ScreenCaptureInto(), 1);
    std::vector<uint8_t> layer(static_cast<size_t>(kScreenW + 10) * 8 * 4);
    VEL_GetRGBA32(layer.data(), (kScreenW + 10) * 4);
    EXPECT_EQ(0, std::memcmp(&layer[(7 * (kScreenW + 10) + kScreenW - 1) * 4], expected.data(), 4));
    EXPECT_EQ(layer[(kScreenW + 2) * 4 + 3], 0);  // beyond the screen's width
}

}  // namespace
