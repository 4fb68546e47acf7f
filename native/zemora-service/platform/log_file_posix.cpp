#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "log_file.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

Status appendToPrivateFile(const std::filesystem::path& file, std::string_view bytes) {
    // O_APPEND moves to the end and writes in one step, so lines from concurrent writers
    // never interleave; O_NOFOLLOW keeps a planted link from redirecting the log.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        return std::unexpected(lastErrnoError());
    }
    ssize_t written = 0;
    while ((written = ::write(fd.get(), bytes.data(), bytes.size())) < 0 && errno == EINTR) {
    }
    if (written < 0) {
        return std::unexpected(lastErrnoError());
    }
    if (static_cast<std::size_t>(written) != bytes.size()) {
        return fail("short write");
    }
    return {};
}

}  // namespace zemora::platform
