/*
 * Creates a directory of its own for a test and removes it when the object goes.
 */
#include "support/scratch_dir.h"

#include <atomic>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zemora::test {

ScratchDir::ScratchDir() {
    // Random, and counted within the process: tests of several processes run at once.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("zemora-test-" + std::to_string(random()) + "-" +
                                 std::to_string(counter.fetch_add(1)));
        std::error_code ec;
        // A name that is already taken returns false without an error, so the next attempt tries
        // another number; other failures are retried the same way.
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zemora::test
