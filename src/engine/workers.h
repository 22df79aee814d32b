// A small pool of worker threads for splitting page-sized work into bands of rows. The
// pool is made on first use, with one thread fewer than the worker count (the calling
// thread takes bands too), and is joined when the page is deleted, when the count
// changes and when the library is unloaded or the process exits.
//
// Work given to the pool must give the same bytes however it is split: each band writes
// only its own rows and reads nothing another band writes.
#pragma once

namespace vel::workers {

// The most workers the pool will run.
constexpr int kMaxWorkers = 64;

// The number of workers (the calling thread included): the count set by set_count, else
// the environment variable VELCORE_WORKERS (1..64), else the processors this process may
// run on (found once).
int count() noexcept;
// n >= 1: that many workers (at most kMaxWorkers; 1 runs everything on the calling thread);
// 0: back to the automatic count. A running pool of another size is joined first.
void set_count(int n) noexcept;
// Joins every worker thread; the next band split makes the pool again.
void stop() noexcept;
// Worker threads running now (for tests).
int running_threads() noexcept;

// Runs body(context, begin, end) over [0, items) in bands of at least `min_band` items,
// spread over the workers, and returns when every band is done. Runs on the calling thread
// alone when there is one worker, one band, or when called from inside a band. `body` must
// not throw.
using BandBody = void (*)(void* context, int begin, int end);
void run_bands(int items, int min_band, BandBody body, void* context) noexcept;

template <class F>
void for_bands(int items, int min_band, const F& f) noexcept {
    run_bands(
        items, min_band,
        [](void* context, int begin, int end) { (*static_cast<const F*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&f)));
}

}  // namespace vel::workers
