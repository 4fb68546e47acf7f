#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace zemora {

// A leader/follower pool of threads. One thread at a time, the leader, calls take() to wait
// for the next job (a client connection). With a job in hand it first passes the lead on, to
// a follower that waits or to a thread it starts, and then runs the job itself: a client is
// served by the thread that accepted it, so no request waits for another thread to wake up,
// while the next client is already being waited for. A thread that has run its job leads if
// nobody does, and otherwise waits as a follower for a while before it ends.
//
// The threads are detached: a job still running when the pool is stopped finishes on its own
// and may outlive the pool (it owns what it needs). take() is never called again once stop()
// has returned.
class LeaderFollowers {
public:
    using Job = std::move_only_function<void()>;
    // Waits for the next job; an empty Job means there is nothing to run this time (a failed
    // or refused accept), and the leader calls take() again.
    using Take = std::move_only_function<Job()>;
    // Told when a job is dropped unrun because no thread could be started to lead meanwhile.
    using NoThread = std::move_only_function<void(const std::exception&)>;

    // Enough that a burst of 32 clients at once reuses threads; ~13 KiB resident each,
    // for at most kIdleTime after the burst.
    static constexpr std::size_t kMaxIdle = 32;
    static constexpr std::chrono::milliseconds kIdleTime{30000};

    LeaderFollowers(Take take, NoThread noThread, std::size_t maxIdle = kMaxIdle,
                    std::chrono::milliseconds idleTime = kIdleTime);
    // stop()
    ~LeaderFollowers();
    LeaderFollowers(const LeaderFollowers&) = delete;
    LeaderFollowers& operator=(const LeaderFollowers&) = delete;

    // Starts the first leader. Throws std::system_error when no thread can be started.
    void start();

    // Ends the taking without waiting: the leader ends once its take() returns, the followers
    // end now. Safe to call from any thread, also while stop() runs.
    void stopTaking();
    // stopTaking(), then waits until the leader has come back from take(): the caller makes a
    // blocked take() return (by closing the listener). Jobs that run go on.
    void stop();

    // Threads waiting as followers right now.
    std::size_t idleThreads() const;
    // Threads that exist right now: the leader, those running a job and the followers.
    std::size_t liveThreads() const;

private:
    // Shared with the threads, which may outlive the pool.
    struct Hub {
        std::mutex mutex;
        std::condition_variable changed;
        Take take;
        NoThread noThread;
        std::size_t maxIdle;
        std::chrono::milliseconds idleTime;
        bool hasLeader = false;
        // Leaders' turns under way (taking, passing the lead on). Two overlap for a moment
        // while the lead passes to a thread that was just started.
        std::size_t turns = 0;
        bool stopped = false;
        std::size_t idle = 0;
        std::size_t live = 0;
    };

    // A thread's life: lead (from the start, when leads is set), run the job taken, then lead
    // again or follow.
    static void work(std::shared_ptr<Hub> hub, bool leads);
    // The leader's turn: takes jobs until one is to be run; false when the pool has stopped.
    static bool lead(const std::shared_ptr<Hub>& hub, Job& job);
    static Job takeSafely(Hub& hub);
    // A follower's wait for the lead; false when the thread is to end instead.
    static bool follow(Hub& hub, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Hub> hub_;
};

}  // namespace zemora
