/*
 * Starts the service as a child process and returns from the constructor once it answers on its
 * socket. The paths reach it through environment variables, both its output streams go to one log
 * file, and its standard input is the null device.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "service_host.h"
#include "socket_client.h"

namespace zemora::bench {

ServiceHost::ServiceHost(const std::filesystem::path& serviceDir,
                         const std::filesystem::path& scratch)
    : socket_((scratch / "zemora.sock").string()), stateRoot_(scratch / "state-root") {
    const int log =
        ::open((scratch / "service.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) {
        throw std::system_error(errno, std::system_category(), "opening the service log");
    }
    Launch launch{
        .argv = {(serviceDir / "zemora-service").string(), "debug"},
        .environment = {{"ZEMORA_PIPE", socket_}, {"ZEMORA_STATE_ROOT", stateRoot_.string()}},
        .stdoutFd = log,
        .stderrFd = log};
    try {
        process_ = std::make_unique<Process>(launch);
    } catch (...) {
        ::close(log);
        throw;
    }
    ::close(log);
    // If this throws, process_ is already set, so its destructor kills and reaps the child.
    waitUntilServing(socket_, std::chrono::seconds(10));
}

std::filesystem::path defaultServiceDir() {
    return ZEMORA_BENCH_SERVICE_DIR;
}

}  // namespace zemora::bench
