#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zemora::devbackend::testing {

// The real zemora-devbackend, started on a free loopback port with --print-port. Its
// standard output is read line by line on a thread of its own, so that the log never blocks
// the server and tests can wait for a line to appear. Ends the process when destroyed.
class DevBackendProcess {
public:
    explicit DevBackendProcess(std::vector<std::string> extraArgs = {});
    ~DevBackendProcess();
    DevBackendProcess(const DevBackendProcess&) = delete;
    DevBackendProcess& operator=(const DevBackendProcess&) = delete;

    int port() const { return port_; }
    httplib::Client client() const;

    // The first log line holding text, waiting up to timeout for it to be printed.
    std::optional<std::string> waitForLine(
        std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::vector<std::string> lines();

    // Asks the process to end (SIGTERM) and returns its exit status.
    int stop();

private:
    void readOutput(int fd);

    int pid_ = -1;
    int port_ = 0;
    std::optional<int> exitStatus_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool outputClosed_ = false;
    std::thread reader_;
};

struct FinishedRun {
    int exitStatus = -1;
    std::string output;  // standard output and standard error together
};

// Runs zemora-devbackend with these arguments, expecting it to end by itself (usage
// errors, --help).
FinishedRun runToCompletion(const std::vector<std::string>& args);

}  // namespace zemora::devbackend::testing
