/*
 * Holds a fixed list of server locations, filled once in the constructor and only read afterwards,
 * so lookups need no lock. The same list serves the lookup by id, the public listing and the
 * automatic choice.
 */
#include "server_catalog.h"

namespace zemora::devbackend {

// The order matters: automatic() returns the first entry, and the listing follows the same order.
// The list must therefore never be empty.
ServerCatalog::ServerCatalog() {
    const std::vector<std::string> protocols = {"vless-reality", "hysteria2"};
    // Node names live under the reserved .example domain: nothing outside resolves them.
    locations_ = {
        {"de-fra", "DE", "Frankfurt", protocols, "fra-1.nodes.zemora.example"},
        {"nl-ams", "NL", "Amsterdam", protocols, "ams-1.nodes.zemora.example"},
        {"fi-hel", "FI", "Helsinki", protocols, "hel-1.nodes.zemora.example"},
        {"gb-lon", "GB", "London", protocols, "lon-1.nodes.zemora.example"},
        {"us-nyc", "US", "New York", protocols, "nyc-1.nodes.zemora.example"},
        {"jp-tyo", "JP", "Tokyo", {"vless-reality"}, "tyo-1.nodes.zemora.example"},
    };
}

// Matches the id exactly, and returns null for an unknown one. The pointer leads into the
// catalog's own list, so it is valid only as long as the catalog.
const ServerLocation* ServerCatalog::find(std::string_view id) const {
    for (const auto& location : locations_) {
        if (location.id == id) {
            return &location;
        }
    }
    return nullptr;
}

// The host is left out of the listing, so a node's name is not shown there.
nlohmann::json ServerCatalog::listing() const {
    nlohmann::json servers = nlohmann::json::array();
    for (const auto& location : locations_) {
        servers.push_back({{"id", location.id},
                           {"country", location.country},
                           {"city", location.city},
                           {"protocols", location.protocols}});
    }
    return {{"servers", servers}};
}

}  // namespace zemora::devbackend
