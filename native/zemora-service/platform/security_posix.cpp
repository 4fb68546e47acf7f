#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_owner_posix.h"
#include "files.h"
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

Status giveEntriesTo(int dirFd, const std::string& path, uid_t uid, gid_t gid) {
    const int listFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0) {
        return fail("taking over " + path, lastErrnoError());
    }
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, CloseDir> listing(::fdopendir(listFd));
    if (!listing) {
        ::close(listFd);
        return fail("taking over " + path, lastErrnoError());
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    for (const std::string& name : names) {
        const std::string entryPath = path + "/" + name;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return fail("taking over " + entryPath, lastErrnoError());
        }
        if (S_ISDIR(st.st_mode)) {
            UniqueFd child(
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!child.valid()) {
                return fail("taking over " + entryPath, lastErrnoError());
            }
            if (::fchown(child.get(), uid, gid) != 0 || ::fchmod(child.get(), 0700) != 0) {
                return fail("taking over " + entryPath, lastErrnoError());
            }
            if (auto below = giveEntriesTo(child.get(), entryPath, uid, gid); !below) {
                return below;
            }
            continue;
        }
        // A link could lead anywhere, and a second name of a file makes the file itself
        // someone else's (changing its owner would change that of the original).
        // A FIFO, a socket or a device would hand whatever the service writes there to
        // whoever holds the other end, or block the service that opens it.
        if (S_ISLNK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
            S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || st.st_nlink > 1) {
            if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
                return fail("taking over " + entryPath, lastErrnoError());
            }
            continue;
        }
        if (::fchownat(dirFd, name.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0 ||
            ::fchmodat(dirFd, name.c_str(), 0600, 0) != 0) {
            return fail("taking over " + entryPath, lastErrnoError());
        }
    }
    return {};
}

namespace {

// One step of verifyRootOnly: the entry itself, not what a link in its place leads to.
Status verifyEntry(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return fail(path.string(), lastErrnoError());
    }
    if (st.st_uid != 0) {
        return fail(path.string() + " belongs to uid " + std::to_string(st.st_uid) + ", not root");
    }
    if (S_ISLNK(st.st_mode)) {
        return {};  // a link's own mode means nothing; its folder and its target count
    }
    const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
    const bool groupWrite = (st.st_mode & S_IWGRP) != 0 && st.st_gid != 0;
    const bool stickyFolder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
    if (groupWrite || (othersWrite && !stickyFolder)) {
        return fail(path.string() + " can be changed by others than root");
    }
    return {};
}

// path and every folder above it, as written (lexically, without following links).
Status verifyChain(const std::filesystem::path& path) {
    std::filesystem::path partial;
    for (const auto& part : path) {
        partial /= part;
        if (auto checked = verifyEntry(partial); !checked) {
            return checked;
        }
    }
    return {};
}

}  // namespace

Status verifyRootOnly(const std::filesystem::path& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) {
        return fail(path.string(), Error{ec.message()});
    }
    if (auto lexical = verifyChain(absolute); !lexical) {
        return lexical;
    }
    const auto target = std::filesystem::canonical(absolute, ec);
    if (ec) {
        return fail(path.string(), Error{ec.message()});
    }
    return target == absolute ? Status{} : verifyChain(target);
}

Status makeStateDirectory(const std::filesystem::path& dir) {
    // Only root can add entries beside it (verifyRootOnly refuses other parents), and the
    // take-over handles what a user placed inside before that was so.
    return createPrivateDirectories(dir);
}

Status takeOverEntries(const std::filesystem::path& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        return fail("taking over " + dir.string(), lastErrnoError());
    }
    return giveEntriesTo(fd.get(), dir.string(), ::geteuid(), ::getegid());
}

}  // namespace zemora::platform
