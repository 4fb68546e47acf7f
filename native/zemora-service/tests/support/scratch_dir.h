#pragma once

#include <filesystem>

namespace zemora::test {

// A fresh directory under the system's temporary folder for one test, removed with its
// contents.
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

}  // namespace zemora::test
