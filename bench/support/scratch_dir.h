#pragma once

#include <filesystem>

namespace zemora::bench {

// A private directory under /tmp for one benchmark run: the control socket, the state root
// and the baseline's files live there. Removed with everything in it when it goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace zemora::bench
