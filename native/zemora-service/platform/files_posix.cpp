#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "files.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

constexpr const char* kDefaultStateRoot = "/var/lib";

// mkdir that accepts a directory already in place.
Status makeDirectory(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) == 0) {
        return {};
    }
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return {};
    }
    return std::unexpected(errnoError(err == EEXIST ? ENOTDIR : err));
}

}  // namespace

Result<std::filesystem::path> executablePath() {
    std::error_code ec;
    const auto link = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fail("locating own executable: " + ec.message());
    }
    auto resolved = std::filesystem::canonical(link, ec);
    if (ec) {
        return fail("resolving own executable: " + ec.message());
    }
    return resolved;
}

std::string tunnelProgramName() {
    return "sing-box";
}

Result<std::filesystem::path> stateDirPath() {
    const char* root = std::getenv("ZEMORA_STATE_ROOT");
    const std::filesystem::path base =
        (root != nullptr && *root != '\0') ? root : kDefaultStateRoot;
    return base / "zemora";
}

Status createPrivateDirectories(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return std::unexpected(errnoError(ENOENT));
    }
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        if (part == partial.root_path() || part == partial.root_directory()) {
            continue;
        }
        if (auto made = makeDirectory(partial); !made) {
            return made;
        }
    }
    return {};
}

Status writePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    // O_NOFOLLOW: a link planted in the state directory must not redirect the write of the
    // configuration (for example onto a system file).
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        return std::unexpected(lastErrnoError());
    }
    // A file left from an earlier run keeps its old mode through O_CREAT; the
    // configuration holds the user's credentials, so it is always narrowed to the owner.
    if (::fchmod(fd.get(), 0600) != 0) {
        return std::unexpected(lastErrnoError());
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(lastErrnoError());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd.release()) != 0) {
        return std::unexpected(lastErrnoError());
    }
    return {};
}

}  // namespace zemora::platform
