#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "security.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

// The uid sudo recorded for the user who ran it, when it is a plain decimal number.
std::optional<uid_t> sudoInvoker() {
    const char* text = std::getenv("SUDO_UID");
    if (text == nullptr) {
        return std::nullopt;
    }
    const std::string_view digits(text);
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        value > static_cast<uid_t>(-1) - 1) {
        return std::nullopt;
    }
    return static_cast<uid_t>(value);
}

}  // namespace

Result<std::string> currentUserSID() {
    if (::geteuid() == 0) {
        if (auto invoker = sudoInvoker()) {
            return std::to_string(*invoker);
        }
    }
    return std::to_string(::getuid());
}

Result<bool> isElevated() {
    return ::geteuid() == 0;
}

Status lockDown(const std::filesystem::path& dir) {
    const std::string context = "securing " + dir.string();
    // The descriptor pins the directory itself: O_NOFOLLOW refuses a symbolic link in its
    // place, and owner and mode are then changed through the descriptor, so nothing can be
    // swapped in between the check and the change.
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int err = errno;
        struct stat st {};
        if ((err == ELOOP || err == ENOTDIR) && ::lstat(dir.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode)) {
            return fail(context, Error{"the state directory is a symbolic link"});
        }
        return fail(context, errnoError(err));
    }
    if (::fchown(fd.get(), 0, 0) != 0 || ::fchmod(fd.get(), 0700) != 0) {
        return fail(context, lastErrnoError());
    }
    return {};
}

}  // namespace zemora::platform
