#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "state/installer_folder.h"

namespace {

constexpr mode_t privateMode = S_IRWXU;

std::string folderName() {
    return "zemora-updates-" + std::to_string(::geteuid());
}

// Whether `folder` may hold installers: a real folder of this user, mode 0700 (set so if it
// was not). Opened without following links, and checked and changed through that one
// handle, so what is checked is what is changed.
bool makePrivate(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), privateMode) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(),
                                "creating the download folder " + folder.string());
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A link (ELOOP), or something that is not a folder (ENOTDIR).
        return false;
    }
    struct stat status {};
    bool usable =
        ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
    if (usable && (status.st_mode & 07777) != privateMode) {
        usable = ::fchmod(fd, privateMode) == 0;
    }
    ::close(fd);
    return usable;
}

}  // namespace

std::filesystem::path preferredInstallerFolder(const std::filesystem::path& temporaryDirectory) {
    return temporaryDirectory / folderName();
}

std::filesystem::path installerFolder(const std::filesystem::path& temporaryDirectory) {
    const std::filesystem::path preferred = preferredInstallerFolder(temporaryDirectory);
    if (makePrivate(preferred)) {
        return preferred;
    }
    // Someone else holds the name: take a fresh one, made 0700 by mkdtemp.
    std::string pattern = preferred.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(),
                                "creating a download folder in " + temporaryDirectory.string());
    }
    return pattern;
}
