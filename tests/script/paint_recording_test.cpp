// The paint script file: its place under the start directory, the exact lines of each
// recorder with CR LF line ends, and what happens when it cannot be written or is left
// open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engine/frame.h"
#include "script/paint_recording.h"
#include "script_page.h"

namespace {

// SetUp points the start directory at a temporary folder with a scripts subfolder and gives the
// page its buffers. TearDown clears the start directory again.
class PaintRecording : public ScriptPage {
protected:
    void SetUp() override {
        ScriptPage::SetUp();
        std::filesystem::create_directories(dir_ / "scripts");
        start_ = dir_.string() + "/";
        VEL_SetStartDir(start_.c_str());
        buffers();
    }
    void TearDown() override {
        VEL_SetStartDir("");
        ScriptPage::TearDown();
    }
    std::string file() const {
        // Read in binary mode so the CR LF line ends arrive unchanged. A missing file reads as an
        // empty string.
        std::ifstream in(dir_ / "scripts" / "luapaint.srp", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists() const { return std::filesystem::exists(dir_ / "scripts" / "luapaint.srp"); }
    // The lines joined with CR LF, each one ended.
    static std::string lines(std::initializer_list<const char*> items) {
        std::string s;
        for (const char* i : items) s += std::string(i) + "\r\n";
        return s;
    }
    std::string start_;
};

TEST_F(PaintRecording, OpenSizeClose) {
    // The file starts with four header lines, then RandomSeed and the seed, then one block per
    // recorder call, and ScriptEnd on close.
    run("paint_open(1234) paint_brush_size(20) paint_close()");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(file(), lines({"1554", "Description", "1", " ", "RandomSeed", "1234",
                             "SetBrushSize", "20", "ScriptEnd"}));
}

TEST_F(PaintRecording, EachRecorderWritesItsLines) {
    // Each case opens with seed 's', written as given, and never closes, so no ScriptEnd follows.
    // The next paint_open starts a fresh file.
    const std::string head = lines({"1554", "Description", "1", " ", "RandomSeed", "s"});
    struct Case {
        const char* call;
        std::string want;
    } cases[] = {
        {"paint_brush_color(1, 0.5, 0)", lines({"SetColor", "255", "127", "0"})},
        {"paint_brush_color(2, -0.5, 'x')", lines({"SetColor", "510", "-127", "0"})},
        {"paint_stroke_pos(10.5, 20, 0.75)",
         lines({"SmoothPlot2", "10.5", "20", "0.75", "0", "0"})},
        {"paint_stroke_start(3, 4)",
         lines({"DrawStart", "3", "4", "-1", "SmoothPlot2", "0", "0", "0", "1", "0"})},
        {"paint_stroke_stop()",
         lines({"SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1"})},
        {"paint_select_brush('Round', 2, 1/3)",
         lines({"SelectBrush", "Round", "2", "0.33333333333333"})},
        {"paint_brush_density(1e20)", lines({"SetBrushDensity", "1e+20"})},
        {"paint_brush_opacity(nil)", lines({"SetBrushOpacity", ""})},
        {"paint_line(1, 2, 3, 4)", lines({"Line2", "1", "2", "3", "4"})},
        {"paint_spline(1, 2, 3, 4, 5, 6, 7, 8)",
         lines({"Spline", "1", "2", "3", "4", "5", "6", "7", "8"})},
        {"paint_dab(-1, 0.5, true)", lines({"Dab", "-1", "0.5", ""})},
        {"paint_filter(" "'Blur',2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20)",
         lines({"Filter", "Blur", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                "14", "15", "16", "17", "18", "19", "20"})},
        {"paint_set_color_banks('b', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0.5)",
         lines({"SetColorBanks", "b", "255", "0", "0", "0", "255", "0", "0", "0", "255", "127",
                "127", "127"})},
    };
    // Colours become value x 255, truncated with no clamping, so 2 gives 510 and -0.5 gives -127.
    // Non-numbers give 0 as colours and empty lines elsewhere. Numbers print with 14 significant
    // digits, so 1/3 gives 0.33333333333333 and 1e20 gives 1e+20.
    for (const Case& c : cases) {
        run(std::string("paint_open('s') ") + c.call);
        EXPECT_EQ(file(), head + c.want) << c.call;
    }
}

TEST_F(PaintRecording, NothingBeforeOpen) {
    // Recorder calls before the first open and after a close write nothing, and a close with no
    // file open is harmless.
    run("paint_brush_size(3) paint_close() paint_open(1) paint_dab(1, 2, 3) paint_close() "
        "paint_dab(4, 5, 6) paint_close()");
    EXPECT_EQ(file(), lines({"1554", "Description", "1", " ", "RandomSeed", "1", "Dab", "1", "2",
                             "3", "ScriptEnd"}));
}

TEST_F(PaintRecording, RunThatNeverClosesHasNoEndLine) {
    // When the run ends, even through an error, the file is closed without the ScriptEnd line.
    run("paint_open(7) paint_brush_size(5)");
    EXPECT_FALSE(vel::script::paint_file_open());
    EXPECT_EQ(file(), lines({"1554", "Description", "1", " ", "RandomSeed", "7", "SetBrushSize",
                             "5"}));
    // A failing script closes the file too.
    run("paint_open(8) paint_brush_size(6) error('x')");
    EXPECT_FALSE(vel::script::paint_file_open());
    EXPECT_EQ(file(), lines({"1554", "Description", "1", " ", "RandomSeed", "8", "SetBrushSize",
                             "6"}));
}

TEST_F(PaintRecording, OpeningAgainStartsAFreshFile) {
    // The second open truncates the file, so seed 1 and the brush size are gone.
    run("paint_open(1) paint_brush_size(5) paint_open(2) paint_close()");
    EXPECT_EQ(file(), lines({"1554", "Description", "1", " ", "RandomSeed", "2", "ScriptEnd"}));
}

TEST_F(PaintRecording, StartDirectoryWithoutSeparatorIsJoined) {
    // Set without a trailing separator, yet the path must still gain one before scripts.
    VEL_SetStartDir(dir_.string().c_str());
    EXPECT_EQ(vel::script::paint_script_path(), (dir_ / "scripts" / "luapaint.srp").string());
}

TEST_F(PaintRecording, UnusableStartDirectoryRecordsNothing) {
    // An empty start directory records nothing and shows no box.
    VEL_SetStartDir("");
    run("paint_open(1) paint_brush_size(2) paint_close()");
    EXPECT_FALSE(exists());
    EXPECT_TRUE(boxes_.empty());
    // No scripts folder under the start directory.
    const std::string elsewhere = (dir_ / "empty").string() + "/";
    std::filesystem::create_directories(elsewhere);
    VEL_SetStartDir(elsewhere.c_str());
    run("paint_open(1) paint_brush_size(2) paint_close()");
    // A start directory without a scripts folder does not get one created.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "empty" / "scripts"));
    EXPECT_TRUE(boxes_.empty());
    // A start directory too long to be set leaves the previous one.
    const std::string longdir(vel::frame::kStartDirSize + 10, 'a');
    VEL_SetStartDir(longdir.c_str());
    EXPECT_EQ(std::string(vel::frame::start_dir()), elsewhere);
}

TEST_F(PaintRecording, ReadOnlyFolderRecordsNothing) {
    // Root ignores the 0500 mode, so a plain file named scripts is put where the folder was to
    // make opening fail.
    if (::geteuid() == 0) {
        // Root writes anywhere: a plain file where the folder should be blocks the path.
        std::filesystem::remove_all(dir_ / "scripts");
        std::ofstream(dir_ / "scripts") << "not a folder";
    } else {
        ::chmod((dir_ / "scripts").c_str(), 0500);
    }
    run("paint_open(1) paint_brush_size(2) paint_close()");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(vel::script::paint_file_open());
    ::chmod((dir_ / "scripts").c_str(), 0700);
}

}  // namespace
