#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "process.h"

namespace zemora::bench {

// The service's console host (`zemora-service debug`) run from the folder that holds it with
// the stand-in tunnel beside it as sing-box. Its socket and state root live in the given
// scratch folder; its log goes to service.log there. Killed when it goes (the tunnel
// program dies with it).
class ServiceHost {
public:
    ServiceHost(const std::filesystem::path& serviceDir, const std::filesystem::path& scratch);

    int pid() const { return process_->pid(); }
    const std::string& socketPath() const { return socket_; }
    // Where the service writes config.json.
    std::filesystem::path stateDir() const { return stateRoot_ / "zemora"; }

private:
    std::string socket_;
    std::filesystem::path stateRoot_;
    std::unique_ptr<Process> process_;
};

// The folder of the tested service, as laid out by the build.
std::filesystem::path defaultServiceDir();

}  // namespace zemora::bench
