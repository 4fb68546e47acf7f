#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zemora::bench {

// One client connection to a Unix socket, the way the app talks to the service.
class SocketClient {
public:
    // Connects at once; throws when nobody serves the path.
    explicit SocketClient(const std::string& path);
    ~SocketClient();
    SocketClient(SocketClient&& other) noexcept;
    SocketClient& operator=(SocketClient&&) = delete;
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void send(std::string_view bytes);
    // Reads up to and including the next line feed; throws if the server closes first or,
    // with a timeout, if the line has not come in time.
    std::string readLine(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    // Whether the server has closed this connection (without waiting to see).
    bool closedByServer() const;

private:
    int fd_ = -1;
};

// connect, write the request line, read the reply line, close: one exchange of the app.
std::string roundTrip(const std::string& path, std::string_view request,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

// Retries a status exchange until the server answers or the time is up (then throws).
void waitUntilServing(const std::string& path, std::chrono::milliseconds timeout);

inline constexpr std::string_view kStatusRequest = "{\"op\":\"status\"}\n";

}  // namespace zemora::bench
