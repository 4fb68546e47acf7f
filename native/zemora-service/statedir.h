#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "error.h"

namespace zemora {

// The steps of making the state directory; production takes them from platform/
// (platformStateDirSteps).
struct StateDirSteps {
    // Where the directory is ("ProgramData is not set" when that cannot be told).
    std::function<Result<std::filesystem::path>()> locate;
    // Creates it and any missing parents, private to the service.
    std::function<Status(const std::filesystem::path&)> createDirectories;
    // Refuses parents that others than the administrators could change (swapping the
    // directory, or planting entries in it before it is locked down).
    std::function<Status(const std::filesystem::path&)> verifyParents;
    // Applies the directory's access rules.
    std::function<Status(const std::filesystem::path&)> lockDown;
    // Takes over what others placed inside before the rules applied; done after lockDown,
    // when nobody else can add anything any more.
    std::function<Status(const std::filesystem::path&)> takeOverEntries;
    // Gives the tunnel program its working folder (dir/tunnel) and what else it may reach.
    std::function<Status(const std::filesystem::path&)> shareWithTunnel;
};

// The state directory, made on first use and then remembered: every later call gets the same
// path, or the same error, for the life of the process. Callers that come while the first
// one works wait for its result. The hosts create one and hand it to whatever needs it.
class StateDir {
public:
    explicit StateDir(StateDirSteps steps);
    StateDir(const StateDir&) = delete;
    StateDir& operator=(const StateDir&) = delete;

    Result<std::filesystem::path> get();

private:
    Result<std::filesystem::path> make();

    StateDirSteps steps_;
    std::once_flag once_;
    Result<std::filesystem::path> result_;
};

}  // namespace zemora
