#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace zemora::platform::test {

// A fresh directory for one test under the temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<unsigned> counter{0};
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            auto candidate = base / (L"zemora-pt-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(counter.fetch_add(1)));
            if (CreateDirectoryW(candidate.c_str(), nullptr)) {
                _path = candidate;
                return;
            }
        }
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace zemora::platform::test
