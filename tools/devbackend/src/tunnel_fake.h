#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

namespace zemora::devbackend {

// The `fake` object that tests have the stand-in tunnel program obey: once set, every tunnel
// configuration carries it at its top level (print given lines, exit early, …), until it is
// cleared or the backend is reset. A real configuration never has the field.
class TunnelFake {
public:
    void set(std::optional<nlohmann::json> fake);
    // Adds the field to `config` while one is set.
    void applyTo(nlohmann::json& config) const;

private:
    mutable std::mutex mutex_;
    std::optional<nlohmann::json> fake_;
};

}  // namespace zemora::devbackend
