#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zemora::bench {

// What a benchmark starts: the program and its arguments, variables added to the inherited
// environment, and where its three standard streams go (-1: the null device).
struct Launch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment{};
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

// How a child ended and what it cost, from the kernel's own accounting of it.
struct Ended {
    int exitStatus = -1;  // -1 when it was ended by a signal
    double cpuSeconds = 0;
    long peakRssKib = 0;
};

// A started program. Destroying a process that still runs kills it and reaps it.
class Process {
public:
    explicit Process(const Launch& launch);
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    int pid() const { return pid_; }
    // Blocks until it has ended.
    Ended wait();
    // Forced termination; wait() still has to reap it.
    void kill();

private:
    int pid_ = -1;
};

}  // namespace zemora::bench
