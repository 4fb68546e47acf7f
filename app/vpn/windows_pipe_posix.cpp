// The pipe client over the service's Unix socket on Linux. The service (a debug host run as
// root, or the systemd unit) listens on the socket; its peer credentials tell who that is.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "windows_pipe.h"
#include "windows_pipe_failures.h"

namespace zemora {

namespace {

constexpr const char* kDefaultSocketPath = "/run/zemora-vpn.sock";
constexpr const char* kRootUid = "0";
constexpr std::size_t kReadChunk = 8192;

// Closes the socket on every path out of the exchange.
class SocketHandle {
public:
    explicit SocketHandle(int fd) : fd_(fd) {}
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    SocketHandle(SocketHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    SocketHandle& operator=(SocketHandle&&) = delete;
    ~SocketHandle() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// A blocking connect() interrupted by a signal goes on in the background; wait for its
// outcome instead of starting a second one.
int finishInterruptedConnect(int fd) {
    for (;;) {
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, -1) >= 0) {
            break;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

int connectTo(const SocketHandle& socket, const std::string& path) {
    // An empty name would address the abstract namespace, and an embedded NUL would cut the
    // name short; neither names a socket file.
    if (path.empty()) {
        return ENOENT;
    }
    if (path.find('\0') != std::string::npos) {
        return EINVAL;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return 0;
    }
    if (errno == EINTR) {
        return finishInterruptedConnect(socket.get());
    }
    return errno;
}

SocketHandle openChannel(const std::string& path) {
    SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        throw serviceUnreachable(static_cast<unsigned long>(errno));
    }
    const int error = connectTo(socket, path);
    if (error == 0) {
        return socket;
    }
    // No socket file, or one that nobody listens on (left behind by a service that ended):
    // either way the service is not running.
    if (error == ENOENT || error == ECONNREFUSED) {
        throw serviceNotRunning();
    }
    throw serviceUnreachable(static_cast<unsigned long>(error));
}

// The peer of a Unix socket is the process that listens on it, as the kernel recorded it;
// no other process can claim that identity.
void requireServerAccount(const SocketHandle& socket, const std::string& account) {
    uid_t expected = 0;
    const auto [end, parseError] =
        std::from_chars(account.data(), account.data() + account.size(), expected);
    if (account.empty() || parseError != std::errc() || end != account.data() + account.size()) {
        throw serviceUnreachable(EINVAL);
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        throw serviceUnreachable(static_cast<unsigned long>(errno));
    }
    if (peer.uid != expected) {
        throw serviceUnreachable(EACCES);
    }
}

void sendAll(const SocketHandle& socket, std::string_view rest) {
    while (!rest.empty()) {
        // MSG_NOSIGNAL: a service that went away is a failed write, not a SIGPIPE that ends
        // the app.
        const ssize_t sent = ::send(socket.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw writingFailed(static_cast<unsigned long>(errno));
        }
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// The request, then its line end: sent apart rather than copied together, since a start
// request may be megabytes.
void writeLine(const SocketHandle& socket, std::string_view request) {
    sendAll(socket, request);
    sendAll(socket, "\n");
}

std::string readReply(const SocketHandle& socket) {
    std::string reply;
    std::array<char, kReadChunk> chunk{};
    for (;;) {
        const ssize_t got = ::recv(socket.get(), chunk.data(), chunk.size(), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw connectionClosed(static_cast<unsigned long>(errno));
        }
        if (got == 0) {
            throw connectionClosed();
        }
        const auto size = static_cast<std::size_t>(got);
        reply.append(chunk.data(), size);
        if (std::memchr(chunk.data(), '\n', size) != nullptr) {
            return reply;
        }
    }
}

}  // namespace

std::string defaultServicePipeName() {
    return kDefaultSocketPath;
}

std::string defaultServiceAccount() {
    return kRootUid;
}

std::string rpcSync(const std::string& pipeName, std::string_view request,
                    const std::string& serviceAccount) {
    const SocketHandle socket = openChannel(pipeName);
    requireServerAccount(socket, serviceAccount);
    writeLine(socket, request);
    return readReply(socket);
}

}  // namespace zemora
