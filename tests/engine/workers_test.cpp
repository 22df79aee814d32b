// The worker pool: bands cover every item exactly once whatever the count, the count
// follows VEL_SetWorkerCount and VELCORE_WORKERS, and no worker thread outlives the page.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/workers.h"
#include "subsystem_reset.h"
#include "velcore.h"

namespace {

// Threads of this process, from /proc/self/task.
int process_threads() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    int n = 0;
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

// The thread count once it reaches `expected`: a joined thread can stay listed for a moment
// after the join returns, so the count is read again for up to two seconds.
int threads_settling_at(int expected) {
    int n = process_threads();
    for (int i = 0; i < 200 && n != expected; ++i) {
        usleep(10000);
        n = process_threads();
    }
    return n;
}

class Workers : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("VELCORE_WORKERS");
        vel::workers::stop();
        reset_subsystems();
    }
};

TEST_F(Workers, BandsCoverEveryItemOnce) {
    for (int workers : {1, 2, 3, 8}) {
        VEL_SetWorkerCount(workers);
        for (int items : {1, 2, 7, 100, 1001}) {
            for (int min_band : {1, 3, 64, 5000}) {
                std::vector<std::atomic<int>> hits(static_cast<size_t>(items));
                for (auto& h : hits) h = 0;
                vel::workers::for_bands(items, min_band, [&](int begin, int end) {
                    EXPECT_LT(begin, end);
                    for (int i = begin; i < end; ++i) ++hits[static_cast<size_t>(i)];
                });
                for (int i = 0; i < items; ++i)
                    ASSERT_EQ(hits[static_cast<size_t>(i)], 1)
                        << workers << " workers, " << items << " items, bands of " << min_band
                        << ": item " << i;
            }
        }
    }
}

TEST_F(Workers, CountFollowsTheSettingAndTheEnvironment) {
    VEL_SetWorkerCount(3);
    EXPECT_EQ(VEL_GetWorkerCount(), 3);
    VEL_SetWorkerCount(1000);
    EXPECT_EQ(VEL_GetWorkerCount(), vel::workers::kMaxWorkers);
    VEL_SetWorkerCount(-2);  // refused: the count stays
    EXPECT_NE(std::strstr(VEL_GetLastErrorDetail(), "negative"), nullptr);
    EXPECT_EQ(VEL_GetWorkerCount(), vel::workers::kMaxWorkers);
    VEL_SetWorkerCount(0);
    const int automatic = VEL_GetWorkerCount();
    EXPECT_GE(automatic, 1);
    setenv("VELCORE_WORKERS", "5", 1);
    EXPECT_EQ(VEL_GetWorkerCount(), 5);
    VEL_SetWorkerCount(2);  // the call wins over the environment
    EXPECT_EQ(VEL_GetWorkerCount(), 2);
    VEL_SetWorkerCount(0);
    for (const char* unusable : {"0", "65", "two", "", "3x"}) {
        setenv("VELCORE_WORKERS", unusable, 1);
        EXPECT_EQ(VEL_GetWorkerCount(), automatic) << '"' << unusable << '"';
    }
}

TEST_F(Workers, OneWorkerStartsNoThreadAndPageDeletionJoinsThem) {
    vel::workers::stop();
    const int before = process_threads();
    VEL_CreateImage(nullptr, 600, 400, 16, 0);
    VEL_CreateLayer(1, 600, 400);
    VEL_CreateLayer(2, 600, 400);
    VEL_SetLayer(2);
    VEL_SetViewSize(600, 400);
    std::vector<uint8_t> view(600 * 400 * 3);
    VEL_SetWorkerCount(1);
    ASSERT_EQ(VEL_Render(view.data(), 600 * 3, 0, 0, 600, 400), 1);
    EXPECT_EQ(threads_settling_at(before), before);
    VEL_SetWorkerCount(3);
    ASSERT_EQ(VEL_Render(view.data(), 600 * 3, 0, 0, 600, 400), 1);
    EXPECT_EQ(vel::workers::running_threads(), 2);
    EXPECT_EQ(threads_settling_at(before + 2), before + 2);
    // A new count joins the old threads at once.
    VEL_SetWorkerCount(2);
    EXPECT_EQ(threads_settling_at(before), before);
    ASSERT_EQ(VEL_Render(view.data(), 600 * 3, 0, 0, 600, 400), 1);
    EXPECT_EQ(threads_settling_at(before + 1), before + 1);
    VEL_DeleteImage();
    EXPECT_EQ(vel::workers::running_threads(), 0);
    EXPECT_EQ(threads_settling_at(before), before);
}

}  // namespace
