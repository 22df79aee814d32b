// The progress line's text: when it appears, what it shows, and how it is redrawn and
// removed on a terminal.
#include "progress.h"

#include <gtest/gtest.h>

#include <string>

namespace velpaint {
namespace {

// The visible line of a redraw: the bytes after the carriage return, trailing padding
// removed.
std::string visible(const std::string& bytes) {
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.front(), '\r');
    const size_t end = bytes.find_last_not_of(' ');
    return bytes.substr(1, end == std::string::npos ? 0 : end);
}

std::string bar_of(const std::string& line) {
    const size_t open = line.find('['), close = line.find(']');
    EXPECT_NE(open, std::string::npos);
    EXPECT_NE(close, std::string::npos);
    return line.substr(open + 1, close - open - 1);
}

TEST(ProgressLine, DrawsNothingBeforeTheDelay) {
    ProgressLine line("velpaint resize", 3, 1.0);
    EXPECT_EQ(line.update(0, "reading", 0.0), "");
    EXPECT_EQ(line.update(1, "resizing", 0.99), "");
    EXPECT_FALSE(line.drawn());
    EXPECT_EQ(line.clear(), "");  // nothing to remove
    EXPECT_NE(line.update(1, "resizing", 1.0), "");
    EXPECT_TRUE(line.drawn());
}

TEST(ProgressLine, ShowsLabelStepCountAndName) {
    ProgressLine line("velpaint demo", 9, 0.0);
    const std::string text = visible(line.update(4, "smudge", 2.25));
    EXPECT_EQ(text.rfind("velpaint demo [", 0), 0u) << text;
    EXPECT_NE(text.find("] 4/9 smudge "), std::string::npos) << text;
    EXPECT_NE(text.find("2.2 s"), std::string::npos) << text;  // tenths of a second
}

TEST(ProgressLine, BarFillsInProportionToTheFinishedSteps) {
    struct Case {
        int steps, done;
        int num, den;  // the filled fraction of the bar, rounded down
    };
    const Case cases[] = {
        {4, 0, 0, 1},  {4, 1, 1, 4}, {4, 2, 1, 2},
        {4, 4, 1, 1},  {3, 1, 1, 3}, {3, 7, 1, 1},  // more than the total counts as all
        {3, -2, 0, 1},                              // less than none counts as none
        {0, 0, 0, 1},                               // a total of 0 is taken as 1
        {0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        ProgressLine line("x", c.steps, 0.0);
        const std::string bar = bar_of(visible(line.update(c.done, "step", 1.0)));
        const size_t filled = bar.find_first_not_of('#');
        const size_t hashes = filled == std::string::npos ? bar.size() : filled;
        EXPECT_EQ(bar.find_first_not_of('.', hashes), std::string::npos) << bar;
        EXPECT_EQ(hashes, bar.size() * c.num / c.den) << c.done << " of " << c.steps << ": " << bar;
    }
}

TEST(ProgressLine, RedrawsOnlyWhenTheLineChanges) {
    ProgressLine line("velpaint convert", 2, 0.0);
    EXPECT_NE(line.update(0, "reading", 1.0), "");
    EXPECT_EQ(line.update(0, "reading", 1.01), "");  // the same text to a tenth of a second
    EXPECT_NE(line.update(0, "reading", 1.1), "");   // the clock moved
    EXPECT_NE(line.update(1, "writing", 1.1), "");   // the step moved
}

TEST(ProgressLine, ShorterLinePaintsOverTheLongerOne) {
    ProgressLine line("velpaint demo", 9, 0.0);
    const std::string longer = line.update(1, "a long step name", 1.0);
    const std::string shorter = line.update(2, "short", 1.0);
    // Both cover the same columns: the old characters are overwritten by spaces.
    EXPECT_EQ(shorter.size(), longer.size());
    EXPECT_EQ(visible(shorter).find("long"), std::string::npos);
}

TEST(ProgressLine, ClearBlanksTheWidestLineAndReturnsToItsStart) {
    ProgressLine line("velpaint demo", 9, 0.0);
    const std::string longer = line.update(1, "a long step name", 1.0);
    line.update(2, "short", 1.0);
    const std::string cleared = line.clear();
    ASSERT_EQ(cleared.size(), longer.size() + 1);
    EXPECT_EQ(cleared.front(), '\r');
    EXPECT_EQ(cleared.back(), '\r');
    EXPECT_EQ(cleared.find_first_not_of(' ', 1), cleared.size() - 1);
    EXPECT_FALSE(line.drawn());
    EXPECT_EQ(line.clear(), "");
    // After a clear the same state is drawn again, with no padding for the old width.
    const std::string again = line.update(2, "short", 1.0);
    EXPECT_EQ(again.substr(1), visible(again));
}

}  // namespace
}  // namespace velpaint
