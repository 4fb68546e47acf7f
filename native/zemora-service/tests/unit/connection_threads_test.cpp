/*
 * Checks how jobs are spread over threads: a thread of its own for each job that runs at the same
 * time, reuse of a thread that waits, and the end of waiting threads by time or by number. Threads
 * change state on their own, so most checks poll the counters through eventually instead of
 * reading them once.
 */
#include "connection_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fakes/eventually.h"

namespace zemora {
namespace {

using namespace std::chrono_literals;

TEST(ConnectionThreadsTest, RunsEveryJobOnAThreadOfItsOwn) {
    ConnectionThreads threads;
    // Each job waits until all have started: that only ends if they run at the same time.
    constexpr int kJobs = 6;
    std::latch allStarted(kJobs);
    std::atomic<int> finished{0};
    for (int i = 0; i < kJobs; ++i) {
        threads.run([&] {
            allStarted.arrive_and_wait();
            ++finished;
        });
    }
    EXPECT_TRUE(test::eventually([&] { return finished == kJobs; }));
}

TEST(ConnectionThreadsTest, HandsTheNextJobToAThreadThatWaits) {
    ConnectionThreads threads;
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    const auto record = [&] {
        const std::lock_guard lock(mutex);
        ranOn.push_back(std::this_thread::get_id());
    };
    threads.run(record);
    // Without this wait the first thread might still be busy when the second job arrives, and the
    // job would rightly get another thread.
    ASSERT_TRUE(test::eventually([&] { return threads.idleThreads() == 1; }));
    threads.run(record);
    ASSERT_TRUE(test::eventually([&] { return threads.idleThreads() == 1; }));

    const std::lock_guard lock(mutex);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[0], ranOn[1]);
}

TEST(ConnectionThreadsTest, AWaitingThreadEndsAfterItsIdleTime) {
    ConnectionThreads threads(ConnectionThreads::kMaxIdle, 100ms);
    threads.run([] {});
    ASSERT_TRUE(test::eventually([&] { return threads.idleThreads() == 1; }));
    EXPECT_TRUE(test::eventually([&] { return threads.liveThreads() == 0; }));
    EXPECT_EQ(threads.idleThreads(), 0u);

    std::atomic<bool> ran{false};
    threads.run([&] { ran = true; });
    EXPECT_TRUE(test::eventually([&] { return ran.load(); }));
}

TEST(ConnectionThreadsTest, KeepsNoMoreWaitingThreadsThanItsLimit) {
    // The idle time is long, so a drop to two threads within the test comes from the limit and not
    // from expiry.
    ConnectionThreads threads(2, 10s);
    constexpr int kJobs = 5;
    std::latch allStarted(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        // The latch holds each job until the fifth has started, so no early thread becomes free to
        // take a later job.
        threads.run([&] { allStarted.arrive_and_wait(); });
    }
    ASSERT_EQ(threads.liveThreads(), static_cast<std::size_t>(kJobs));
    // Two threads wait for more work; the other three have ended rather than wait.
    EXPECT_TRUE(test::eventually([&] { return threads.liveThreads() == 2; }));
    EXPECT_EQ(threads.idleThreads(), 2u);
}

TEST(ConnectionThreadsTest, AJobThatThrowsLeavesItsThreadUsable) {
    ConnectionThreads threads;
    // An exception that leaves a thread's function ends the process through std::terminate, so it
    // has to be caught around the job.
    threads.run([] { throw std::runtime_error("a client's failure"); });
    ASSERT_TRUE(test::eventually([&] { return threads.idleThreads() == 1; }));
    std::atomic<bool> ran{false};
    threads.run([&] { ran = true; });
    EXPECT_TRUE(test::eventually([&] { return ran.load(); }));
    EXPECT_TRUE(test::eventually([&] { return threads.idleThreads() == 1; }));
}

}  // namespace
}  // namespace zemora
