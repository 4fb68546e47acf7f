// The request scanner against the JSON library's verdicts: a line is well-formed JSON for the
// service's scanner exactly when nlohmann-json's strict parser accepts it, and a decoded
// request carries the exact bytes of its configuration with the same checks' verdict as the
// configuration checked on its own.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "checks/config_check.h"
#include "fuzz_check.h"
#include "request.h"
#include "support/any_json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const bool scanned = zemora::test::scannerAccepts(line);
    const bool library = nlohmann::json::accept(line);
    ZEMORA_FUZZ_CHECK(scanned == library, "the scanner and the JSON library disagree");

    const auto decoded = zemora::decodeRequest(line);
    if (!decoded) {
        return 0;
    }
    // decodeRequest drops one carriage return at the end before it reads the line.
    std::string_view json = line;
    if (json.ends_with('\r')) {
        json.remove_suffix(1);
    }
    ZEMORA_FUZZ_CHECK(nlohmann::json::accept(json),
                      "a request decoded from a line that is not JSON");
    if (!decoded->checkedConfig) {
        return 0;
    }
    const auto whole = nlohmann::json::parse(json);
    ZEMORA_FUZZ_CHECK(whole.is_object() && whole.contains("config"), "a config from nowhere");
    ZEMORA_FUZZ_CHECK(nlohmann::json::parse(decoded->config) == whole.at("config"),
                      "the carried config is not the line's last config value");
    const auto alone = zemora::checkTunnelConfig(decoded->config);
    const auto& sameRead = *decoded->checkedConfig;
    ZEMORA_FUZZ_CHECK(alone.has_value() == sameRead.has_value(),
                      "the checks judge the config differently inside the request");
    if (!alone) {
        ZEMORA_FUZZ_CHECK(alone.error().text == sameRead.error().text,
                          "the checks give another refusal inside the request");
    }
    return 0;
}
