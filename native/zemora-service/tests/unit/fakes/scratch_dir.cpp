/*
 * Makes a uniquely named directory under the system's temporary folder and deletes it with its
 * contents on destruction. The process-wide atomic counter keeps names apart even if two objects
 * draw the same random number.
 */
#include "fakes/scratch_dir.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>

namespace zemora::test {

ScratchDir::ScratchDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("zemora-unit-" + std::to_string(random()) + "-" +
                                 std::to_string(counter.fetch_add(1)));
        // Returns false when the directory already exists, so another name is tried.
        if (std::filesystem::create_directory(candidate)) {
            _path = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace zemora::test
