#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace zemora {

// Runs each job (one client connection) on a thread of its own. A thread that has finished
// its job waits a while for the next one before it ends: handing a job to a waiting thread
// costs one wake-up, while creating a thread per connection cost more than the whole rest
// of a status exchange (the creation itself, and the scheduler's delay for a new thread on
// a busy machine).
class ConnectionThreads {
public:
    using Job = std::move_only_function<void()>;

    // Enough that a burst of 32 clients at once reuses threads; ~13 KiB resident each,
    // for at most kIdleTime after the burst.
    static constexpr std::size_t kMaxIdle = 32;
    static constexpr std::chrono::milliseconds kIdleTime{30000};

    explicit ConnectionThreads(std::size_t maxIdle = kMaxIdle,
                               std::chrono::milliseconds idleTime = kIdleTime);
    // Lets the waiting threads end; jobs that are running finish on their own.
    ~ConnectionThreads();
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    // Hands the job to a waiting thread, or starts a new one for it. Throws
    // std::system_error when no thread can be started (the job is then destroyed unrun).
    void run(Job job);

    // Threads waiting for a job right now.
    std::size_t idleThreads() const;
    // Threads that exist right now, running a job or waiting for one; a thread stops
    // counting as it returns, never to take a job again.
    std::size_t liveThreads() const;

private:
    // Shared with the threads, which may outlive this object; holds no job once it has run,
    // so nothing a job owns outlives its run.
    struct Hub {
        std::mutex mutex;
        std::condition_variable handedOver;
        std::deque<Job> jobs;
        std::size_t idle = 0;
        std::size_t live = 0;
        bool closed = false;
        std::size_t maxIdle;
        std::chrono::milliseconds idleTime;
    };

    static void work(std::shared_ptr<Hub> hub, Job first);

    std::shared_ptr<Hub> _hub;
};

}  // namespace zemora
