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
    : _socket((scratch / "zemora.sock").string()), _stateRoot(scratch / "state-root") {
    const int log =
        ::open((scratch / "service.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) {
        throw std::system_error(errno, std::system_category(), "opening the service log");
    }
    Launch launch{
        .argv = {(serviceDir / "zemora-service").string(), "debug"},
        .environment = {{"ZEMORA_PIPE", _socket}, {"ZEMORA_STATE_ROOT", _stateRoot.string()}},
        .stdoutFd = log,
        .stderrFd = log};
    try {
        _process = std::make_unique<Process>(launch);
    } catch (...) {
        ::close(log);
        throw;
    }
    ::close(log);
    waitUntilServing(_socket, std::chrono::seconds(10));
}

std::filesystem::path defaultServiceDir() {
    return ZEMORA_BENCH_SERVICE_DIR;
}

}  // namespace zemora::bench
