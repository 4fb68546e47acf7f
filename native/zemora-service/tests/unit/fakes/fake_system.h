#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "error.h"
#include "fakes/fake_child_process.h"
#include "support/scratch_dir.h"
#include "tunnel.h"

namespace zemora::test {

// The supervisor's surroundings in memory and in a scratch folder: a fake spawner, a state
// directory on disk, and switches that make each step fail.
class FakeSystem {
public:
    FakeSystem();

    TunnelDeps deps();

    std::filesystem::path program() const { return scratch_.path() / "bin" / "sing-box"; }
    std::filesystem::path stateDir() const { return scratch_.path() / "state"; }
    // config.json as it is on disk; nullopt when there is none.
    std::optional<std::string> configOnDisk() const;

    FakeSpawner spawner;
    std::optional<Error> locateFailure;
    std::optional<Error> stateDirFailure;
    std::optional<Error> writeFailure;

private:
    ScratchDir scratch_;
};

}  // namespace zemora::test
