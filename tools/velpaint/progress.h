// A progress bar on standard error for work that takes a while.
//
// Work is divided into named steps ("reading", "resizing", "writing", or one per stroke).
// Nothing is drawn during the first second; after that a single line is redrawn in place,
// about ten times a second, so the elapsed time keeps moving while one long step runs. The
// line is cleared when the work ends. The bar is drawn only when standard error is a
// terminal and the run is not quiet (--quiet). The environment variable
// VELPAINT_PROGRESS_DELAY sets another delay in seconds (0 shows the bar at once).
#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace velpaint {

// The text of the progress line, apart from any terminal: what to write for a state at an
// elapsed time. Kept separate from the clock and the drawing thread so that it can be
// checked on its own.
class ProgressLine {
public:
    ProgressLine(std::string label, int steps, double delay_seconds);

    // The bytes that bring the terminal up to date for `done` finished steps out of the
    // total, the current step's name and the elapsed time: "" while the delay lasts or when
    // the line would not change, else "\r" and the line padded over the previous one.
    std::string update(int done, const std::string& step, double elapsed);

    // The bytes that remove a drawn line ("" when nothing was drawn); the line is then
    // considered undrawn.
    std::string clear();

    bool drawn() const { return width_ > 0; }

private:
    std::string label_;
    int steps_;
    double delay_;
    std::string last_;
    size_t width_ = 0;  // characters of the widest line drawn since the last clear
};

class Progress {
public:
    // `label` names the work ("resize"); `steps` is how many steps it has.
    Progress(const char* label, int steps);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Starts the next step, called `what`; the steps started before it count as done.
    void step(const char* what);
    // Ends the work: removes the line. Call before writing anything else to stderr.
    void finish();

    // Set once at start-up from --quiet: no bar anywhere in this run.
    static void set_quiet(bool quiet);

private:
    void run();

    bool enabled_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    int done_ = -1;  // the current step's index; -1 before the first step
    std::string step_name_;
    ProgressLine line_;
    std::thread ticker_;
};

}  // namespace velpaint
