#include <csignal>
#include <thread>
#include <utility>

#include "termination_signal.h"

namespace zemora::devbackend {

void onTerminationSignal(std::function<void()> stop) {
    // A client that hangs up mid-answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, stop = std::move(stop)] {
        int received = 0;
        sigwait(&signals, &received);
        stop();
    }).detach();
}

}  // namespace zemora::devbackend
