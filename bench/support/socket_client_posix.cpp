/*
 * Exchanges text lines over a blocking Unix stream socket. A SocketClient owns one connected
 * descriptor; roundTrip() opens one for a single request and reply, and waitUntilServing() repeats
 * such exchanges until one succeeds. Sending and reading retry when a signal interrupts them and
 * throw on other errors.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "socket_client.h"

namespace zemora::bench {

SocketClient::SocketClient(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero that the zeroed address supplies.
    if (path.size() >= sizeof address.sun_path) {
        throw std::invalid_argument("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        throw std::system_error(errno, std::system_category(), "socket");
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved before close() can change it, and the descriptor is closed here because
        // the destructor does not run when the constructor throws.
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::system_error(err, std::system_category(), "connecting to " + path);
    }
}

SocketClient::~SocketClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

SocketClient::SocketClient(SocketClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

void SocketClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take just part of the bytes, so the loop sends the rest; MSG_NOSIGNAL
        // turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
        // benchmark.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::system_category(), "sending a request");
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

bool SocketClient::closedByServer() const {
    char byte = 0;
    // recv returns 0 at the end of the stream. Peeking leaves waiting bytes for readLine(), and
    // while some are unread the answer is false even if the server has closed.
    return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

std::string SocketClient::readLine(std::chrono::milliseconds timeout) {
    const bool timed = timeout != std::chrono::milliseconds::max();
    // Adding the maximum to the current time would overflow, so an untimed read adds zero and
    // never looks at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + (timed ? timeout : timeout.zero());
    std::string line;
    char buffer[16384];
    for (;;) {
        if (timed) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{fd_, POLLIN, 0};
            // A negative timeout would make poll wait forever, so an expired deadline counts as 0.
            const int ready =
                ::poll(&wait, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (ready == 0) {
                throw std::runtime_error("no reply within " + std::to_string(timeout.count()) +
                                         " ms");
            }
            if (ready < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::system_error(errno, std::system_category(), "waiting for a reply");
            }
        }
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::system_category(), "reading a reply");
        }
        if (got == 0) {
            throw std::runtime_error("the server closed the connection without a reply");
        }
        line.append(buffer, static_cast<std::size_t>(got));
        if (line.back() == '\n') {
            return line;
        }
    }
}

std::string roundTrip(const std::string& path, std::string_view request,
                      std::chrono::milliseconds timeout) {
    SocketClient client(path);
    client.send(request);
    return client.readLine(timeout);
}

void waitUntilServing(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        try {
            roundTrip(path, kStatusRequest, std::chrono::seconds(2));
            return;
        } catch (const std::exception& e) {
            // The deadline is checked after a failed attempt, so one begun just before it may
            // still use its own 2 seconds.
            if (std::chrono::steady_clock::now() > deadline) {
                throw std::runtime_error("nobody answers on " + path + ": " + e.what());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace zemora::bench
