/*
 * Pins the installer through one open descriptor. The constructor opens the path once and checks
 * what it got; reading and the change of mode then use the descriptor and not the path, so they
 * act on the checked file even if the name comes to mean another. Each read continues where the
 * last one stopped.
 */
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

struct InstallerFilePin::OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { ::close(fd); }

    const int fd;
};

InstallerFilePin::InstallerFilePin(const std::filesystem::path& path) {
    // O_NOFOLLOW: a link planted in place of the download is refused, not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fail(errno, "opening the installer " + path.string());
    }
    // Owned from here on, so the descriptor is closed when a check below throws.
    auto file = std::make_unique<OpenFile>(fd);
    struct stat status {};
    if (::fstat(file->fd, &status) != 0) {
        fail(errno, "reading the installer's attributes");
    }
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        fail(EPERM, "the installer " + path.string() + " is not a file of this user");
    }
    file_ = std::move(file);
}

InstallerFilePin::~InstallerFilePin() = default;

std::size_t InstallerFilePin::read(std::span<char> buffer) {
    while (true) {
        const ssize_t count = ::read(file_->fd, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        // A signal that interrupts the read before any data came is no failure: the loop reads
        // again.
        if (errno != EINTR) {
            fail(errno, "reading the installer");
        }
    }
}

void InstallerFilePin::makeExecutableForOwner() {
    if (::fchmod(file_->fd, S_IRWXU) != 0) {
        fail(errno, "making the installer executable");
    }
}
