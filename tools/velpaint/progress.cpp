/*
 * Draws a delayed, self-refreshing progress bar on standard error. ProgressLine turns a state and
 * an elapsed time into terminal bytes. Progress owns a ticker thread that calls it under mutex_,
 * while step() advances the shared count and name. finish() stops and joins the thread before
 * clearing the line. The destructor calls finish(), and a second call writes nothing.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace velpaint {
namespace {

constexpr int kBarWidth = 24;
constexpr double kDefaultDelaySeconds = 1.0;
constexpr auto kTick = std::chrono::milliseconds(100);

std::atomic<bool> g_quiet{false};

// Seconds before the bar shows: VELPAINT_PROGRESS_DELAY when it holds a number from 0 to
// 3600, else one second.
double delay_seconds() {
    const char* text = std::getenv("VELPAINT_PROGRESS_DELAY");
    if (!text || !*text) return kDefaultDelaySeconds;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The whole text must parse as a number, so "2x" or "-1" falls back to one second.
    return (*end == '\0' && v >= 0.0 && v <= 3600.0) ? v : kDefaultDelaySeconds;
}

}  // namespace

ProgressLine::ProgressLine(std::string label, int steps, double delay_seconds)
    : label_(std::move(label)), steps_(std::max(steps, 1)), delay_(delay_seconds) {}

std::string ProgressLine::update(int done, const std::string& step, double elapsed) {
    if (elapsed < delay_) return "";
    done = std::clamp(done, 0, steps_);
    // With done 3 of 4 steps, 3 * 24 / 4 gives 18 filled characters.
    const int filled = done * kBarWidth / steps_;
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", elapsed);
    std::string text = label_ + " [" + std::string(filled, '#') +
                       std::string(kBarWidth - filled, '.') + "] " + std::to_string(done) + "/" +
                       std::to_string(steps_) + " ";
    if (!step.empty()) text += step + " ";
    text += time;
    // Time shows only to tenths, so ticks within the same tenth and unchanged steps write nothing.
    if (text == last_) return "";
    last_ = text;
    std::string out = "\r";
    out += text;
    // A shorter line than before leaves no characters of the old one behind.
    if (text.size() < width_) out.append(width_ - text.size(), ' ');
    width_ = std::max(width_, text.size());
    return out;
}

std::string ProgressLine::clear() {
    if (width_ == 0) return "";
    // A width of 10 gives 12 bytes: a carriage return, 10 spaces and a carriage return, leaving
    // the cursor at the line's start.
    std::string out(width_ + 2, ' ');
    out.front() = out.back() = '\r';
    width_ = 0;
    last_.clear();
    return out;
}

void Progress::set_quiet(bool quiet) {
    g_quiet = quiet;
}

Progress::Progress(const char* label, int steps)
    : enabled_(!g_quiet && isatty(STDERR_FILENO)),
      line_(std::string("velpaint ") + label, steps, enabled_ ? delay_seconds() : 0.0) {
    // line_ is declared before ticker_, so it is fully built before the thread uses it.
    if (enabled_) ticker_ = std::thread([this] { run(); });
}

Progress::~Progress() {
    finish();
}

void Progress::step(const char* what) {
    if (!enabled_) return;
    std::lock_guard lock(mutex_);
    ++done_;
    step_name_ = what;
}

void Progress::finish() {
    if (!enabled_) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
    const std::string bytes = line_.clear();
    if (!bytes.empty()) {
        std::fputs(bytes.c_str(), stderr);
        std::fflush(stderr);
    }
}

// Redraws the line every tick until finish(); nothing shows before the delay.
void Progress::run() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // done_ is -1 before the first step(), and each step's index equals the count of steps
        // finished before it.
        const std::string bytes = line_.update(std::max(done_, 0), step_name_, elapsed.count());
        if (!bytes.empty()) {
            std::fputs(bytes.c_str(), stderr);
            std::fflush(stderr);
        }
        // The predicate wakes the thread as soon as finish() sets stop_, so finish() waits less
        // than a full tick.
        wake_.wait_for(lock, kTick, [this] { return stop_; });
    }
}

}  // namespace velpaint
