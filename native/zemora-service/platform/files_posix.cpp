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
Status makeDirectory(const std::filesystem::path& dir, mode_t mode) {
    if (::mkdir(dir.c_str(), mode) == 0) {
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
        if (auto made = makeDirectory(partial, partial == dir ? 0700 : 0755); !made) {
            return made;
        }
    }
    return {};
}

Status writePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                        std::optional<std::uint32_t> readerGroup) {
    // Worked through a descriptor of the folder, and written as a new file that then takes
    // the old one's name: whatever stood there (a link, a FIFO, a file someone holds open
    // from before the folder was locked down) is replaced, never written through.
    UniqueFd dir(
        ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) {
        return std::unexpected(lastErrnoError());
    }
    const std::string name = path.filename().string();
    const std::string fresh = "." + name + ".new";
    // A leftover of a write that was cut short; O_EXCL below must not meet it.
    if (::unlinkat(dir.get(), fresh.c_str(), 0) != 0 && errno != ENOENT) {
        return std::unexpected(lastErrnoError());
    }
    UniqueFd fd(::openat(dir.get(), fresh.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.valid()) {
        return std::unexpected(lastErrnoError());
    }
    if (readerGroup &&
        (::fchown(fd.get(), ::geteuid(), *readerGroup) != 0 || ::fchmod(fd.get(), 0640) != 0)) {
        const auto error = lastErrnoError();
        ::unlinkat(dir.get(), fresh.c_str(), 0);
        return std::unexpected(error);
    }
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const auto error = lastErrnoError();
            ::unlinkat(dir.get(), fresh.c_str(), 0);
            return std::unexpected(error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd.release()) != 0 ||
        ::renameat(dir.get(), fresh.c_str(), dir.get(), name.c_str()) != 0) {
        const auto error = lastErrnoError();
        ::unlinkat(dir.get(), fresh.c_str(), 0);
        return std::unexpected(error);
    }
    return {};
}

}  // namespace zemora::platform
