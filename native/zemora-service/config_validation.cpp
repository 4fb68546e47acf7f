/*
 * Scans the JSON text once with a ConfigChecker, whose verdict decides; validateTunnelConfig runs
 * the same pass and keeps only the error, dropping the checked configuration.
 */
#include "config_validation.h"

#include "json_scanner.h"

namespace zemora {

Result<CheckedConfig> checkTunnelConfig(std::string_view config) {
    ConfigChecker checker;
    if (JsonScanner(config).scan(checker) == JsonScan::Malformed) {
        checker.notJson();
    }
    return checker.verdict(config);
}

Status validateTunnelConfig(std::string_view config) {
    if (const auto checked = checkTunnelConfig(config); !checked) {
        return std::unexpected(checked.error());
    }
    return {};
}

}  // namespace zemora
