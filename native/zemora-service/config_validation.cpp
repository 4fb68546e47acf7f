#include "config_validation.h"

#include <nlohmann/json.hpp>

namespace zemora {

Result<CheckedConfig> checkTunnelConfig(std::string_view config) {
    ConfigChecker checker;
    nlohmann::json::sax_parse(config, &checker);
    return checker.verdict(config);
}

Status validateTunnelConfig(std::string_view config) {
    if (const auto checked = checkTunnelConfig(config); !checked) {
        return std::unexpected(checked.error());
    }
    return {};
}

}  // namespace zemora
