/*
 * Runs both ends of a Unix stream socket for the tests. A listener binds and listens in its
 * constructor, so a client can connect before accept() is called, and accept() hands the new
 * descriptor to a connection that owns and closes it. The channel name owns the temporary folder
 * in which the socket file appears. Setup failures throw with the text of errno, while read and
 * write report theirs through the return value.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "channel_listener.h"

namespace zemora::test {

namespace {

std::runtime_error systemFailure(const std::string& what) {
    return std::runtime_error(what + ": " + std::system_category().message(errno));
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero, which the zeroed struct already holds: with
    // Linux's 108-byte sun_path, 107 characters fit and 108 throw.
    if (path.size() >= sizeof address.sun_path) {
        throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

class SocketConnection final : public ChannelConnection {
public:
    explicit SocketConnection(int fd) : fd_(fd) {}
    ~SocketConnection() override { ::close(fd_); }

    std::size_t read(std::span<char> buffer) override {
        for (;;) {
            const ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            // A signal can interrupt recv before data arrives, and only then is the call repeated.
            // Other errors look like the end of the data to the caller.
            if (errno != EINTR) {
                return 0;
            }
        }
    }

    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a vanished client an error here instead of a SIGPIPE, which by
            // default ends the test process. send may take only a part: if 4 of 10 bytes go out,
            // the next round starts at the fifth.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

private:
    int fd_;
};

class SocketListener final : public ChannelListener {
public:
    explicit SocketListener(const std::string& path) : path_(path) {
        const sockaddr_un address = addressOf(path);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            throw systemFailure("socket");
        }
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 4) != 0) {
            // Built before close(), which may change errno. The destructor does not run when the
            // constructor throws, so the descriptor is closed here.
            const auto failure = systemFailure("listening on " + path);
            ::close(fd_);
            throw failure;
        }
    }

    ~SocketListener() override {
        ::close(fd_);
        ::unlink(path_.c_str());
    }

    std::unique_ptr<ChannelConnection> accept() override {
        for (;;) {
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                return std::make_unique<SocketConnection>(client);
            }
            if (errno != EINTR) {
                throw systemFailure("accept");
            }
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace

ChannelName::ChannelName() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemora-pipe-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern names the created folder afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw systemFailure("mkdtemp");
    }
    folder_ = pattern;
    name_ = folder_ + "/service.sock";
}

ChannelName::~ChannelName() {
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<ChannelListener> ChannelListener::listen(const std::string& name) {
    return std::make_unique<SocketListener>(name);
}

void knockOn(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    const sockaddr_un address = addressOf(name);
    [[maybe_unused]] const int ignored =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
}

std::string currentAccount() {
    return std::to_string(::geteuid());
}

std::string anotherAccount() {
    // Uid 4242 gets 4243; any other, such as 0, gets 4242.
    const uid_t other = ::geteuid() == 4242 ? 4243 : 4242;
    return std::to_string(other);
}

unsigned long accessDeniedCode() {
    return EACCES;
}

std::string closedWithoutAnswerText() {
    return "The service closed the connection.";
}

}  // namespace zemora::test
