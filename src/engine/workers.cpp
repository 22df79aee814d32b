#include "engine/workers.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vel::workers {
namespace {

// Bands per worker: a few more bands than workers even out a core that is busy elsewhere.
constexpr int kBandsPerWorker = 4;

class Pool {
public:
    // Plain POSIX threads whose entry takes the pool itself: a worker never allocates or
    // frees heap memory (a std::thread frees its start state on the new thread), so it never
    // makes the C library set up a heap arena of its own.
    explicit Pool(int threads) : wanted_(threads) {
        threads_.reserve(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i) {
            pthread_t t;
            if (pthread_create(&t, nullptr, &Pool::entry, this) != 0)
                break;  // fewer threads: the caller takes more bands
            threads_.push_back(t);
        }
    }
    ~Pool() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        for (pthread_t t : threads_) pthread_join(t, nullptr);
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }
    // The threads asked for when the pool was made.
    int wanted() const { return wanted_; }

    void run(int items, int band, int bands, BandBody body, void* context) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            body_ = body;
            context_ = context;
            items_ = items;
            band_ = band;
            bands_ = bands;
            next_.store(0, std::memory_order_relaxed);
            active_ = static_cast<int>(threads_.size());
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [this] { return active_ == 0; });
    }

private:
    void work() {
        for (;;) {
            const int b = next_.fetch_add(1, std::memory_order_relaxed);
            if (b >= bands_) return;
            const int begin = b * band_;
            body_(context_, begin, std::min(items_, begin + band_));
        }
    }

    static void* entry(void* pool) {
        static_cast<Pool*>(pool)->serve();
        return nullptr;
    }
    void serve();

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<pthread_t> threads_;
    int wanted_ = 0;
    bool quit_ = false;
    unsigned long generation_ = 0;
    int active_ = 0;
    // The job; written under the lock before the generation moves on.
    BandBody body_ = nullptr;
    void* context_ = nullptr;
    int items_ = 0, band_ = 1, bands_ = 0;
    std::atomic<int> next_{0};
};

thread_local bool t_in_band = false;

void Pool::serve() {
    t_in_band = true;
    unsigned long seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        hold.unlock();
        work();
        hold.lock();
        if (--active_ == 0) done_.notify_one();
    }
}

// The pool and the settings. `g_busy` keeps a second caller (or a band that splits work
// again) on its own thread while the pool runs a job.
struct Control {
    std::mutex lock;
    Pool* pool = nullptr;
    int requested = 0;   // 0: automatic
    int processors = 0;  // found once
    bool busy = false;
};
constinit Control g_control;
// A pool inherited by a forked child has no threads there: it is left alone, never joined.
constinit Pool* g_abandoned = nullptr;

void forget_pool_after_fork() {
    g_abandoned = g_control.pool;
    g_control.pool = nullptr;
    g_control.busy = false;
}

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// The environment's count, or 0 when it sets none (or none in 1..kMaxWorkers).
int environment_count() {
    const char* text = std::getenv("VELCORE_WORKERS");
    if (!text) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return (end != text && *end == '\0' && n >= 1 && n <= kMaxWorkers) ? static_cast<int>(n) : 0;
}

int count_locked(Control& c) {
    if (c.requested > 0) return c.requested;
    if (const int n = environment_count()) return n;
    if (c.processors == 0) c.processors = std::clamp(processors(), 1, kMaxWorkers);
    return c.processors;
}

// Joins the pool's threads (which never take the control lock).
void retire(Pool* pool) {
    delete pool;
}

// Joins the pool when the library is unloaded or the process exits.
struct Reaper {
    ~Reaper() { stop(); }
};

// The pool for `workers` workers, made (or made again for a new count) under the lock.
Pool* pool_for(Control& c, int workers) {
    if (c.pool && c.pool->wanted() != workers - 1) retire(std::exchange(c.pool, nullptr));
    if (!c.pool) {
        static const bool registered = [] {
            pthread_atfork(nullptr, nullptr, forget_pool_after_fork);
            return true;
        }();
        static Reaper reaper;
        (void)registered;
        try {
            c.pool = new Pool(workers - 1);
        } catch (...) {
            c.pool = nullptr;
        }
    }
    return (c.pool && c.pool->threads() > 0) ? c.pool : nullptr;
}

}  // namespace

int count() noexcept {
    const std::lock_guard<std::mutex> hold(g_control.lock);
    return count_locked(g_control);
}

void set_count(int n) noexcept {
    Pool* old = nullptr;
    {
        const std::lock_guard<std::mutex> hold(g_control.lock);
        g_control.requested = std::clamp(n, 0, kMaxWorkers);
        if (g_control.pool && !g_control.busy &&
            g_control.pool->wanted() != count_locked(g_control) - 1)
            old = std::exchange(g_control.pool, nullptr);
    }
    retire(old);
}

void stop() noexcept {
    Pool* old = nullptr;
    {
        const std::lock_guard<std::mutex> hold(g_control.lock);
        if (!g_control.busy) old = std::exchange(g_control.pool, nullptr);
    }
    retire(old);
}

int running_threads() noexcept {
    const std::lock_guard<std::mutex> hold(g_control.lock);
    return g_control.pool ? g_control.pool->threads() : 0;
}

void run_bands(int items, int min_band, BandBody body, void* context) noexcept {
    if (items <= 0) return;
    min_band = std::max(min_band, 1);
    Pool* pool = nullptr;
    int workers = 1;
    if (!t_in_band && items > min_band) {
        const std::lock_guard<std::mutex> hold(g_control.lock);
        workers = count_locked(g_control);
        if (workers > 1 && !g_control.busy) {
            pool = pool_for(g_control, workers);
            if (pool) g_control.busy = true;
        }
    }
    if (!pool) {
        body(context, 0, items);
        return;
    }
    const int most_bands = (pool->threads() + 1) * kBandsPerWorker;
    const int bands = std::clamp(items / min_band, 1, most_bands);
    const int band = (items + bands - 1) / bands;
    t_in_band = true;
    pool->run(items, band, (items + band - 1) / band, body, context);
    t_in_band = false;
    const std::lock_guard<std::mutex> hold(g_control.lock);
    g_control.busy = false;
}

}  // namespace vel::workers
