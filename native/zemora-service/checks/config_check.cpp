/*
 * Scans the text once into a fresh checker, reporting malformed JSON to it before taking its
 * verdict.
 */
#include "checks/config_check.h"

#include "json_scanner.h"

namespace zemora {

Result<CheckedConfig> checkTunnelConfig(std::string_view config) {
    ConfigChecker checker;
    if (JsonScanner(config).scan(checker) == JsonScan::Malformed) {
        checker.notJson();
    }
    return checker.verdict(config);
}

}  // namespace zemora
