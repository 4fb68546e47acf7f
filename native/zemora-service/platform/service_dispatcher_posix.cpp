#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "service_dispatcher.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

// A signal handler gets no context; this is the write end of the pipe that carries the
// signals to the watcher thread, or -1 outside a dispatcher run.
std::atomic<int> signalPipe{-1};

extern "C" void forwardStopSignal(int signo) {
    const int savedErrno = errno;
    const int fd = signalPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signo);
        // The pipe is non-blocking: when it is full, a stop request is queued already.
        [[maybe_unused]] const auto ignored = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

Result<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return std::unexpected(lastErrnoError());
    }
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Installs the forwarding handler for SIGTERM and SIGINT and puts the old ones back when it
// goes. A handler (rather than blocking the signals) leaves the tunnel program, which
// inherits the signal mask but not the handlers, with the signals as it expects them.
class StopSignals {
public:
    explicit StopSignals(int pipeWriteEnd) {
        signalPipe.store(pipeWriteEnd);
        struct sigaction action {};
        action.sa_handler = forwardStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &oldTerm_);
        ::sigaction(SIGINT, &action, &oldInt_);
    }
    ~StopSignals() {
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        signalPipe.store(-1);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

}  // namespace

Result<int> runServiceDispatcher(const std::string& /*name*/,
                                 const ServiceMainFunction& serviceMain) {
    auto signals = makePipe();
    if (!signals) {
        return std::unexpected(signals.error());
    }
    auto done = makePipe();
    if (!done) {
        return std::unexpected(done.error());
    }

    HostEvents events;
    std::mutex statusLock;
    ServiceStatus lastReported;
    const auto report = [&](const ServiceStatus& status) {
        std::lock_guard lock(statusLock);
        lastReported = status;
    };

    const StopSignals stopSignals(signals->writeEnd.get());
    std::jthread watcher([&] {
        for (;;) {
            pollfd waits[2] = {{signals->readEnd.get(), POLLIN, 0},
                               {done->readEnd.get(), POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (waits[1].revents != 0) {
                return;
            }
            unsigned char signo = 0;
            if (::read(signals->readEnd.get(), &signo, 1) == 1) {
                ControlRequest request{.code = kControlStop};
                {
                    std::lock_guard lock(statusLock);
                    request.current = lastReported;
                }
                events.pushControl(request);
            }
        }
    });

    const std::uint32_t exitCode = serviceMain({}, events, report);

    const unsigned char end = 0;
    [[maybe_unused]] const auto ignored = ::write(done->writeEnd.get(), &end, 1);
    watcher.join();
    return static_cast<int>(exitCode);
}

}  // namespace zemora::platform
