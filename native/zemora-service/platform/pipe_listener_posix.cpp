#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/epoll.h>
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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>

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
        auto got = receive(buffer, 0);
        if (!got) {
            return std::unexpected(got.error());
        }
        // A blocking socket has no "nothing yet"; should one say so, it is a failed read.
        return got->has_value() ? Result<std::size_t>(**got)
                                : Result<std::size_t>(std::unexpected(errnoError(EAGAIN)));
    }

    Result<std::optional<std::size_t>> readArrived(std::span<char> buffer) override {
        return receive(buffer, MSG_DONTWAIT);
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
            const auto sent = sendSome(data, 0);
            if (!sent) {
                return std::unexpected(sent.error());
            }
            data.remove_prefix(*sent);
        }
        return {};
    }

    Result<std::size_t> writeWhatFits(std::string_view data) override {
        std::size_t written = 0;
        while (written < data.size()) {
            const auto sent = sendSome(data.substr(written), MSG_DONTWAIT);
            if (!sent) {
                return std::unexpected(sent.error());
            }
            if (*sent == 0) {
                break;  // the socket's buffer is full: the client has not read enough yet
            }
            written += *sent;
        }
        return written;
    }

    void cancel() override {
        cancelled_.store(true);
        // Wakes a recv, poll or send blocked on the socket, and the listener's watch when the
        // connection is held; the descriptor stays open until the owner destroys the
        // connection, so it cannot be reused under that call.
        ::shutdown(fd_.get(), SHUT_RDWR);
    }

    int fd() const { return fd_.get(); }
    // Whether the descriptor is in the listener's watch set; only the listener uses it, under
    // its lock.
    bool watched = false;

private:
    static Error cancelledError() { return errnoError(ECANCELED); }

    // One recv: nullopt when flags ask it not to wait and nothing has arrived.
    Result<std::optional<std::size_t>> receive(std::span<char> buffer, int flags) {
        for (;;) {
            if (cancelled_.load()) {
                return std::unexpected(cancelledError());
            }
            const ssize_t got = ::recv(fd_.get(), buffer.data(), buffer.size(), flags);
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
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return std::optional<std::size_t>{};
            }
            if (errno != EINTR) {
                return std::unexpected(lastErrnoError());
            }
        }
    }

    // One send (0 bytes when flags ask it not to wait and the buffer is full), retried when
    // a signal interrupts it.
    Result<std::size_t> sendSome(std::string_view data, int flags) {
        for (;;) {
            if (cancelled_.load()) {
                return std::unexpected(cancelledError());
            }
            // MSG_NOSIGNAL: a client that went away is a failed write, not a SIGPIPE that
            // ends the service.
            const ssize_t sent = ::send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL | flags);
            if (sent >= 0) {
                return static_cast<std::size_t>(sent);
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return std::size_t{0};
            }
            if (errno != EINTR) {
                return std::unexpected(lastErrnoError());
            }
        }
    }

    UniqueFd fd_;
    std::atomic<bool> cancelled_{false};
};

// What the listener's epoll set reports besides held clients, whose data is their address.
constexpr std::uint64_t kNewcomerEvent = 0;
constexpr std::uint64_t kWakeEvent = 1;
constexpr int kEventsAtOnce = 64;

class SocketListener final : public PipeListener {
public:
    SocketListener(UniqueFd socket, UniqueFd wakeRead, UniqueFd wakeWrite, UniqueFd watch,
                   uid_t allowed, std::string path, dev_t device, ino_t inode)
        : socket_(std::move(socket)),
          wakeRead_(std::move(wakeRead)),
          wakeWrite_(std::move(wakeWrite)),
          watch_(std::move(watch)),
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
            auto taken = takeNewcomer();
            if (!taken) {
                return std::unexpected(taken.error());
            }
            if (*taken) {
                return std::move(*taken);
            }
            if (const auto woken = waitForClient(); !woken) {
                return std::unexpected(woken.error());
            }
        }
    }

    Result<Arrival> next() override {
        for (;;) {
            if (closed_.load()) {
                return fail("listener closed");
            }
            if (!woken_.empty()) {
                auto returning = std::move(woken_.front());
                woken_.pop_front();
                return Arrival{.newcomer = nullptr, .returning = std::move(returning)};
            }
            if (newcomerReported_) {
                // One accept per report: while more clients queue, the level-triggered watch
                // reports them again at once, and an accept that would find nobody is saved.
                newcomerReported_ = false;
                auto taken = takeNewcomer();
                if (!taken) {
                    return std::unexpected(taken.error());
                }
                if (*taken) {
                    return Arrival{.newcomer = std::move(*taken), .returning = nullptr};
                }
                continue;
            }
            if (const auto watched = waitForEvents(); !watched) {
                return std::unexpected(watched.error());
            }
        }
    }

    std::unique_ptr<Waiting> hold(std::unique_ptr<Waiting> client) override {
        auto* socket = dynamic_cast<SocketConnection*>(&client->connection());
        if (socket == nullptr) {
            return client;
        }
        // One-shot: a returned client is not reported again until it is held again, so no
        // event can name a client that is no longer held.
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.ptr = client.get();
        const std::lock_guard lock(heldMutex_);
        if (::epoll_ctl(watch_.get(), socket->watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket->fd(),
                        &event) != 0) {
            return client;  // out of kernel memory: a thread waits for it instead
        }
        socket->watched = true;
        Waiting* const key = client.get();
        held_.emplace(key, std::move(client));
        return nullptr;
    }

    void close() override {
        closed_.store(true);
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_.get(), &byte, 1);
    }

private:
    // The next client in the queue, accepted; none (nullptr) when the queue is empty or the
    // client was refused.
    Result<std::unique_ptr<PipeConnection>> takeNewcomer() {
        for (;;) {
            // The listening socket is non-blocking, so this never waits and close() is always
            // seen by the caller's wait.
            UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.valid()) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    return nullptr;
                }
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                const int err = errno;
                if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
                    // The client stays queued and a wait would report it again at once:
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
                return nullptr;
            }
            if (peer.uid != 0 && peer.uid != allowed_) {
                return nullptr;  // closed without a reply
            }
            return std::make_unique<SocketConnection>(std::move(client));
        }
    }

    // Waits until a client may be queued or close() was called; the caller looks again.
    Status waitForClient() {
        pollfd waits[2] = {{socket_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
            return std::unexpected(lastErrnoError());
        }
        return {};
    }

    // Waits until a client may be queued, a held one has input or close() was called, and
    // notes which; the caller looks again.
    Status waitForEvents() {
        epoll_event events[kEventsAtOnce];
        const int count = ::epoll_wait(watch_.get(), events, kEventsAtOnce, -1);
        if (count < 0) {
            return errno == EINTR ? Status{} : Status(std::unexpected(lastErrnoError()));
        }
        const std::lock_guard lock(heldMutex_);
        for (int i = 0; i < count; ++i) {
            const auto& event = events[i];
            if (event.data.u64 == kNewcomerEvent) {
                newcomerReported_ = true;
            } else if (event.data.u64 != kWakeEvent) {
                const auto held = held_.find(static_cast<Waiting*>(event.data.ptr));
                if (held != held_.end()) {
                    woken_.push_back(std::move(held->second));
                    held_.erase(held);
                }
            }
        }
        return {};
    }

    UniqueFd socket_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    // The epoll set: the listening socket, the wake pipe and the held clients' connections.
    UniqueFd watch_;
    const uid_t allowed_;
    const std::string path_;
    const dev_t device_;
    const ino_t inode_;
    std::atomic<bool> closed_{false};
    // Only next()'s caller uses these.
    bool newcomerReported_ = false;
    std::deque<std::unique_ptr<Waiting>> woken_;
    // Held clients by address; hold() may be called from any thread.
    std::mutex heldMutex_;
    std::unordered_map<Waiting*, std::unique_ptr<Waiting>> held_;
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
    UniqueFd wakeRead(wake[0]);
    UniqueFd wakeWrite(wake[1]);
    UniqueFd watch(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event newcomers{};
    newcomers.events = EPOLLIN;
    newcomers.data.u64 = kNewcomerEvent;
    epoll_event wakes{};
    wakes.events = EPOLLIN;
    wakes.data.u64 = kWakeEvent;
    if (!watch.valid() || ::epoll_ctl(watch.get(), EPOLL_CTL_ADD, socket.get(), &newcomers) != 0 ||
        ::epoll_ctl(watch.get(), EPOLL_CTL_ADD, wakeRead.get(), &wakes) != 0) {
        const int err = errno;
        ::unlink(name.c_str());
        return std::unexpected(errnoError(err));
    }
    return std::make_unique<SocketListener>(std::move(socket), std::move(wakeRead),
                                            std::move(wakeWrite), std::move(watch), *allowed, name,
                                            st.st_dev, st.st_ino);
}

}  // namespace zemora::platform
