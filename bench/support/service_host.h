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

    int pid() const { return _process->pid(); }
    const std::string& socketPath() const { return _socket; }
    // Where the service writes config.json.
    std::filesystem::path stateDir() const { return _stateRoot / "zemora"; }

private:
    std::string _socket;
    std::filesystem::path _stateRoot;
    std::unique_ptr<Process> _process;
};

// The folder of the tested service, as laid out by the build.
std::filesystem::path defaultServiceDir();

}  // namespace zemora::bench
