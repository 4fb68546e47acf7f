#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "state/installer_file_pin.h"

namespace {

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

InstallerFilePin::InstallerFilePin(const std::filesystem::path& path) {
    // O_NOFOLLOW: a link planted in place of the download is refused, not followed.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
        fail(errno, "opening the installer " + path.string());
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        const int error = errno;
        ::close(fd_);
        fail(error, "reading the installer's attributes");
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(fd_);
        fail(EPERM, "the installer " + path.string() + " is not a file of this user");
    }
}

InstallerFilePin::~InstallerFilePin() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::size_t InstallerFilePin::read(std::span<char> buffer) {
    while (true) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            fail(errno, "reading the installer");
        }
    }
}

void InstallerFilePin::makeExecutableForOwner() {
    if (::fchmod(fd_, S_IRWXU) != 0) {
        fail(errno, "making the installer executable");
    }
}
