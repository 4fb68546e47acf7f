#include <stdlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "scratch_dir.h"

namespace zemora::bench {

ScratchDir::ScratchDir() {
    // Short on purpose: a Unix socket path must fit in 108 bytes.
    std::string pattern = "/tmp/zemora-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::system_category(), "creating a scratch directory");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace zemora::bench
