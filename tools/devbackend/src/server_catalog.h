#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zemora::devbackend {

struct ServerLocation {
    std::string id;
    std::string country;
    std::string city;
    std::vector<std::string> protocols;
    // The node the tunnel connects to for this location.
    std::string host;
};

// The server locations on offer, in the order the backend lists them.
class ServerCatalog {
public:
    ServerCatalog();

    const std::vector<ServerLocation>& locations() const { return locations_; }
    const ServerLocation* find(std::string_view id) const;
    // The automatic choice when the app names no location.
    const ServerLocation& automatic() const { return locations_.front(); }

    // {"servers": [{"id", "country", "city", "protocols"}, ...]}
    nlohmann::json listing() const;

private:
    std::vector<ServerLocation> locations_;
};

}  // namespace zemora::devbackend
