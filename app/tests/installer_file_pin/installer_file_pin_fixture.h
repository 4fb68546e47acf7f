/*
 * Each test gets a fresh directory before its body runs, and the destructor deletes it with
 * whatever the test put there.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

// A folder of the test's own in the temporary directory, removed afterwards.
class InstallerFilePinTest : public ::testing::Test {
protected:
    InstallerFilePinTest() {
        // The counter keeps names apart when two fixtures of one process read the same clock tick.
        static std::atomic<int> made{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("zemora-pin-test-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                   "-" + std::to_string(made++));
        std::filesystem::create_directories(folder_);
    }
    ~InstallerFilePinTest() override {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::filesystem::path& folder() const { return folder_; }

    std::filesystem::path write(const std::string& name, const std::string& content) {
        const auto path = folder_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }

private:
    std::filesystem::path folder_;
};
