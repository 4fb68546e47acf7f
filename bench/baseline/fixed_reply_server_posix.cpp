// The cheapest server of one request line the machine can run: one thread that accepts a
// connection, reads up to the line feed, writes a fixed reply line and closes, then takes
// the next. Round trips to it are the baseline of the service's status exchange.
//
//   fixed-reply-server SOCKET REPLY_FILE

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool readRequestLine(int fd) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(got)) != nullptr) {
            return true;
        }
    }
}

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        done += static_cast<std::size_t>(sent);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOCKET REPLY_FILE\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    const std::string reply{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file || reply.empty() || reply.back() != '\n') {
        std::fprintf(stderr, "%s: the reply file must hold one line\n", argv[0]);
        return 1;
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(argv[1]);
    if (length >= sizeof address.sun_path) {
        std::fprintf(stderr, "%s: socket path too long\n", argv[0]);
        return 1;
    }
    std::memcpy(address.sun_path, argv[1], length);
    ::unlink(argv[1]);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        std::perror("listening");
        return 1;
    }
    for (;;) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        if (readRequestLine(client)) {
            writeAll(client, reply);
        }
        ::close(client);
    }
}
