#pragma once

#include <chrono>
#include <cstddef>

namespace zemora {

// What one client may cost the service. The app opens one connection per request and sends
// its line at once, so both bounds lie far beyond it; they stop silent or half-open clients
// from pinning threads and line buffers without end, and from keeping the app out.
struct ConnectionLimits {
    // Connections served at once. One more takes the place of the connection that has waited
    // longest for its request line, or is accepted and closed at once when every connection
    // is being answered.
    std::size_t maxConnections = 64;
    // How long a request line may take from its first byte to its line feed.
    std::chrono::milliseconds lineDeadline{30000};
};

}  // namespace zemora
