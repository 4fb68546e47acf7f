#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>

#include "support/unanswered_listener.h"

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

UnansweredListener::UnansweredListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    // A backlog of 0 lets one connection wait in the queue; once it is taken, further
    // connection attempts are dropped and their clients keep retrying.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        qFatal("unanswered listener: %s", std::strerror(errno));
    }
    port_ = ntohs(address.sin_port);
    for (int filler = 0; filler < 3; ++filler) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(socket, F_SETFL, O_NONBLOCK);
        const sockaddr_in target = loopback(port_);
        ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        fillers_.push_back(socket);
    }
    // Let the kernel finish the handshakes that fit into the queue.
    ::usleep(50 * 1000);
}

UnansweredListener::~UnansweredListener() {
    for (const int socket : fillers_) {
        ::close(socket);
    }
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

QUrl UnansweredListener::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}
