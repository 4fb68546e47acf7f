#include "leader_followers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fakes/eventually.h"

namespace zemora {
namespace {

using namespace std::chrono_literals;

// Hands out queued jobs the way a listener hands out clients: take() blocks until a job is
// queued or the queue is closed, and then returns no job.
class JobQueue {
public:
    void push(LeaderFollowers::Job job) {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        changed_.notify_all();
    }

    void close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    LeaderFollowers::Job take() {
        std::unique_lock lock(mutex_);
        ++takes_;
        takers_.push_back(std::this_thread::get_id());
        changed_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
        if (closed_) {
            return {};
        }
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        return job;
    }

    int takes() const {
        const std::lock_guard lock(mutex_);
        return takes_;
    }

    std::vector<std::thread::id> takers() const {
        const std::lock_guard lock(mutex_);
        return takers_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<LeaderFollowers::Job> jobs_;
    bool closed_ = false;
    int takes_ = 0;
    std::vector<std::thread::id> takers_;
};

class LeaderFollowersTest : public ::testing::Test {
protected:
    void TearDown() override {
        queue.close();
        threads.reset();
    }

    void startPool(std::size_t maxIdle = LeaderFollowers::kMaxIdle,
                   std::chrono::milliseconds idleTime = LeaderFollowers::kIdleTime) {
        threads = std::make_unique<LeaderFollowers>(
            [this] { return queue.take(); }, [](const std::exception&) {}, maxIdle, idleTime);
        threads->start();
    }

    JobQueue queue;
    std::unique_ptr<LeaderFollowers> threads;
};

TEST_F(LeaderFollowersTest, RunsJobsAtTheSameTime) {
    startPool();
    // Each job waits until all have started: that only ends if they run at the same time.
    constexpr int kJobs = 6;
    std::latch allStarted(kJobs);
    std::atomic<int> finished{0};
    for (int i = 0; i < kJobs; ++i) {
        queue.push([&] {
            allStarted.arrive_and_wait();
            ++finished;
        });
    }
    EXPECT_TRUE(test::eventually([&] { return finished == kJobs; }));
}

TEST_F(LeaderFollowersTest, TheThreadThatTakesAJobRunsIt) {
    startPool();
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    constexpr int kJobs = 5;
    for (int i = 0; i < kJobs; ++i) {
        queue.push([&] {
            const std::lock_guard lock(mutex);
            ranOn.push_back(std::this_thread::get_id());
        });
        ASSERT_TRUE(test::eventually([&] {
            const std::lock_guard lock(mutex);
            return ranOn.size() == static_cast<std::size_t>(i + 1);
        }));
    }
    // Every take but the one still waiting handed out a job, in order, and its job ran on
    // the same thread.
    const auto takers = queue.takers();
    ASSERT_GE(takers.size(), static_cast<std::size_t>(kJobs));
    const std::lock_guard lock(mutex);
    for (int i = 0; i < kJobs; ++i) {
        EXPECT_EQ(ranOn[i], takers[i]) << "job " << i;
    }
}

TEST_F(LeaderFollowersTest, ReusesAThreadThatHasFinishedItsJob) {
    startPool();
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) {
        queue.push([&] { ++ran; });
        ASSERT_TRUE(test::eventually([&] { return ran == i + 1; }));
    }
    // One at a time: the thread that served leads or follows again, so two threads take
    // turns instead of a new one per job.
    EXPECT_LE(threads->liveThreads(), 2u);
}

TEST_F(LeaderFollowersTest, TakesTheNextJobWhileOneRuns) {
    startPool();
    std::latch release(1);
    std::atomic<bool> blockedStarted{false};
    std::atomic<bool> blockedEnded{false};
    queue.push([&] {
        blockedStarted = true;
        release.wait();
        blockedEnded = true;
    });
    ASSERT_TRUE(test::eventually([&] { return blockedStarted.load(); }));
    std::atomic<bool> secondRan{false};
    queue.push([&] { secondRan = true; });
    EXPECT_TRUE(test::eventually([&] { return secondRan.load(); }));
    release.count_down();
    // The job uses the latch until it has returned from its wait, after which the test's
    // frame may go.
    EXPECT_TRUE(test::eventually([&] { return blockedEnded.load(); }));
}

TEST_F(LeaderFollowersTest, AFollowerEndsAfterItsIdleTime) {
    startPool(LeaderFollowers::kMaxIdle, 100ms);
    std::latch release(1);
    std::atomic<int> started{0};
    for (int i = 0; i < 3; ++i) {
        queue.push([&] {
            ++started;
            release.wait();
        });
    }
    ASSERT_TRUE(test::eventually([&] { return started == 3; }));
    EXPECT_EQ(threads->liveThreads(), 4u) << "three jobs and the leader";
    release.count_down();
    // The three become followers, then end; the leader stays in take().
    EXPECT_TRUE(test::eventually([&] { return threads->liveThreads() == 1; }));
    EXPECT_EQ(threads->idleThreads(), 0u);

    std::atomic<bool> ran{false};
    queue.push([&] { ran = true; });
    EXPECT_TRUE(test::eventually([&] { return ran.load(); }));
}

TEST_F(LeaderFollowersTest, KeepsNoMoreFollowersThanItsLimit) {
    startPool(2, 10s);
    constexpr int kJobs = 5;
    std::latch allStarted(kJobs);
    for (int i = 0; i < kJobs; ++i) {
        queue.push([&] { allStarted.arrive_and_wait(); });
    }
    // The leader and two followers stay; the other three threads have ended rather than wait.
    EXPECT_TRUE(test::eventually(
        [&] { return threads->liveThreads() == 3 && threads->idleThreads() == 2; }));
}

TEST_F(LeaderFollowersTest, AJobThatThrowsLeavesItsThreadUsable) {
    startPool();
    queue.push([] { throw std::runtime_error("a client's failure"); });
    ASSERT_TRUE(test::eventually([&] { return threads->idleThreads() == 1; }));
    std::atomic<bool> ran{false};
    queue.push([&] { ran = true; });
    EXPECT_TRUE(test::eventually([&] { return ran.load(); }));
    EXPECT_TRUE(test::eventually([&] { return threads->idleThreads() == 1; }));
}

TEST_F(LeaderFollowersTest, StopWaitsForTheLeaderThenNobodyTakes) {
    startPool();
    std::latch release(1);
    std::atomic<bool> finished{false};
    queue.push([&] {
        release.wait();
        finished = true;
    });
    ASSERT_TRUE(test::eventually([&] { return queue.takes() == 2; }));

    // stop() returns only once the leader has left take(), which closing the queue makes it.
    std::atomic<bool> stopped{false};
    std::jthread stopper([&] {
        threads->stop();
        stopped = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(stopped.load()) << "returned while the leader was still taking";
    queue.close();
    stopper.join();
    const int takesAtStop = queue.takes();

    // The running job goes on, and its thread does not take again once it has finished.
    EXPECT_FALSE(finished.load());
    release.count_down();
    ASSERT_TRUE(test::eventually([&] { return finished.load(); }));
    EXPECT_TRUE(test::eventually([&] { return threads->liveThreads() == 0; }));
    EXPECT_EQ(queue.takes(), takesAtStop);
}

}  // namespace
}  // namespace zemora
