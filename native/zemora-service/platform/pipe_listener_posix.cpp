#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "pipe_listener.h"
#include "system_error_posix.h"
#include "unique_fd_posix.h"

namespace zemora::platform {

namespace {

constexpr const char* kDefaultSocketPath = "/run/zemora-vpn.sock";
constexpr int kOutOfResourcesPauseMs = 100;

// Every client holds a descriptor (and a thread) while it is connected. A system service
// starts with a soft limit of 1024 open files, which would refuse clients beyond about a
// thousand; the hard limit (far higher under systemd) is what the service may use.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::optional<sockaddr_un> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

std::optional<uid_t> parseUid(const std::string& text) {
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        value >= static_cast<uid_t>(-1)) {
        return std::nullopt;
    }
    return static_cast<uid_t>(value);
}

class SocketConnection final : public PipeConnection {
public:
    explicit SocketConnection(UniqueFd fd) : fd_(std::move(fd)) {}

    Result<std::size_t> read(std::span<char> buffer) override {
        for (;;) {
            if (cancelled_.load()) {
                return std::unexpected(cancelledError());
            }
            const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), 0);
            if (got > 0) {
                return static_cast<std::size_t>(got);
            }
            // After cancel() the shut-down socket reads as ended; that is not the client's end.
            if (cancelled_.load()) {
                return std::unexpected(cancelledError());
            }
            if (got == 0) {
                return std::size_t{0};
            }
            if (errno != EINTR) {
                return std::unexpected(lastErrnoError());
            }
        }
    }

    Result<std::size_t> readWithin(std::span<char> buffer,
                                   std::chrono::milliseconds limit) override {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{fd_.get(), POLLIN, 0};
            const int ready =
                left.count() > 0
                    ? ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)))
                    : 0;
            if (ready > 0) {
                return read(buffer);
            }
            if (ready == 0) {
                return std::unexpected(errnoError(ETIMEDOUT));
            }
            if (errno != EINTR) {
                return std::unexpected(lastErrnoError());
            }
        }
    }

    Status writeAll(std::string_view data) override {
        while (!data.empty()) {
            if (cancelled_.load()) {
                return std::unexpected(cancelledError());
            }
            // MSG_NOSIGNAL: a client that went away is a failed write, not a SIGPIPE that
            // ends the service.
            const ssize_t sent = ::send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return std::unexpected(lastErrnoError());
            }
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return {};
    }

    void cancel() override {
        cancelled_.store(true);
        // Wakes a recv, poll or send blocked on the socket; the descriptor stays open until
        // the owner destroys the connection, so it cannot be reused under that call.
        ::shutdown(fd_.get(), SHUT_RDWR);
    }

private:
    static Error cancelledError() { return errnoError(ECANCELED); }

    UniqueFd fd_;
    std::atomic<bool> cancelled_{false};
};

class SocketListener final : public PipeListener {
public:
    SocketListener(UniqueFd socket, UniqueFd wakeRead, UniqueFd wakeWrite, uid_t allowed,
                   std::string path, dev_t device, ino_t inode)
        : socket_(std::move(socket)),
          wakeRead_(std::move(wakeRead)),
          wakeWrite_(std::move(wakeWrite)),
          allowed_(allowed),
          path_(std::move(path)),
          device_(device),
          inode_(inode) {}

    ~SocketListener() override {
        // Remove the socket file only while it is still the one this listener made; a
        // later server may have replaced it.
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
            ::unlink(path_.c_str());
        }
    }

    Result<std::unique_ptr<PipeConnection>> accept() override {
        for (;;) {
            if (closed_.load()) {
                return fail("listener closed");
            }
            // A client that is already queued (the usual case under load) is taken without
            // a poll first. The listening socket is non-blocking, so this never waits and
            // close() is always seen by the poll below.
            UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.valid()) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    if (const auto woken = waitForClient(); !woken) {
                        return std::unexpected(woken.error());
                    }
                    continue;
                }
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                const int err = errno;
                if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
                    // The client stays queued and poll() would report it again at once:
                    // pause (close() still ends the pause) so the caller's retries do not
                    // spin and flood the log until a descriptor is free.
                    pollfd wake{wakeRead_.get(), POLLIN, 0};
                    ::poll(&wake, 1, kOutOfResourcesPauseMs);
                }
                return std::unexpected(errnoError(err));
            }
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(client.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
                continue;
            }
            if (peer.uid != 0 && peer.uid != allowed_) {
                continue;  // closed without a reply
            }
            return std::make_unique<SocketConnection>(std::move(client));
        }
    }

    void close() override {
        closed_.store(true);
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_.get(), &byte, 1);
    }

private:
    // Waits until a client may be queued or close() was called; the caller looks again.
    Status waitForClient() {
        pollfd waits[2] = {{socket_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
            return std::unexpected(lastErrnoError());
        }
        return {};
    }

    UniqueFd socket_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    const uid_t allowed_;
    const std::string path_;
    const dev_t device_;
    const ino_t inode_;
    std::atomic<bool> closed_{false};
};

// Whether a server answers on path: a refused connection means the socket file was left
// by a process that is gone.
enum class Occupant { Nothing, Stale, Live };

Occupant probe(const sockaddr_un& address) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return Occupant::Nothing;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return Occupant::Live;
    }
    return errno == ECONNREFUSED ? Occupant::Stale : Occupant::Nothing;
}

// A private directory beside the socket, where it is bound and given its owner and mode
// before it becomes visible under its real name.
class StagingDir {
public:
    explicit StagingDir(const std::filesystem::path& beside) {
        std::string pattern = (beside.parent_path() / ".zemora-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
        }
    }
    ~StagingDir() {
        if (!dir_.empty()) {
            ::unlink(socketPath().c_str());
            ::rmdir(dir_.c_str());
        }
    }
    StagingDir(const StagingDir&) = delete;
    StagingDir& operator=(const StagingDir&) = delete;

    bool created() const { return !dir_.empty(); }
    std::string socketPath() const { return dir_ + "/s"; }

private:
    std::string dir_;
};

}  // namespace

std::string defaultPipeName() {
    const char* path = std::getenv("ZEMORA_PIPE");
    return (path != nullptr && *path != '\0') ? path : kDefaultSocketPath;
}

Result<std::unique_ptr<PipeListener>> listenPipe(const std::string& name,
                                                 const std::string& allowedUser) {
    const auto allowed = parseUid(allowedUser);
    if (!allowed) {
        return fail("invalid user id \"" + allowedUser + "\"");
    }
    raiseOpenFileLimit();
    const auto address = socketAddress(name);
    if (!address) {
        return std::unexpected(errnoError(ENAMETOOLONG));
    }

    switch (probe(*address)) {
        case Occupant::Live:
            return std::unexpected(errnoError(EADDRINUSE));
        case Occupant::Stale: {
            struct stat st {};
            if (::lstat(name.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
                ::unlink(name.c_str());
            }
            break;
        }
        case Occupant::Nothing:
            break;
    }

    StagingDir staging(name);
    if (!staging.created()) {
        return std::unexpected(lastErrnoError());
    }
    const std::string stagedPath = staging.socketPath();
    const auto stagedAddress = socketAddress(stagedPath);
    if (!stagedAddress) {
        return std::unexpected(errnoError(ENAMETOOLONG));
    }

    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        return std::unexpected(lastErrnoError());
    }
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*stagedAddress),
               sizeof *stagedAddress) != 0) {
        return std::unexpected(lastErrnoError());
    }
    if (::chown(stagedPath.c_str(), *allowed, static_cast<gid_t>(-1)) != 0 ||
        ::chmod(stagedPath.c_str(), 0600) != 0) {
        return std::unexpected(lastErrnoError());
    }
    if (::listen(socket.get(), SOMAXCONN) != 0) {
        return std::unexpected(lastErrnoError());
    }
    // link() never replaces an existing name, so a server that won the race for the name
    // in the meantime keeps it and this one fails like any second server.
    if (::link(stagedPath.c_str(), name.c_str()) != 0) {
        return std::unexpected(errnoError(errno == EEXIST ? EADDRINUSE : errno));
    }
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        return std::unexpected(lastErrnoError());
    }

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int err = errno;
        ::unlink(name.c_str());
        return std::unexpected(errnoError(err));
    }
    return std::make_unique<SocketListener>(std::move(socket), UniqueFd(wake[0]), UniqueFd(wake[1]),
                                            *allowed, name, st.st_dev, st.st_ino);
}

}  // namespace zemora::platform
