// The configuration checks: whatever they accept is JSON, an object, holds no null, nests at
// most 32 levels and has no two keys in one object that the tunnel program would read as the
// same (ASCII case aside), and every refusal names its key path in the one form.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "checks/config_check.h"
#include "fuzz_check.h"

namespace {

std::string asciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Checks what an accepted configuration may never hold; depth counts open containers.
void checkAccepted(const nlohmann::json& value, int depth, bool freeNames) {
    ZEMORA_FUZZ_CHECK(depth <= 32, "an accepted config nests deeper than 32 levels");
    ZEMORA_FUZZ_CHECK(!value.is_null(), "an accepted config holds a null");
    if (value.is_array()) {
        for (const auto& element : value) {
            checkAccepted(element, depth + 1, false);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    std::set<std::string> folded;
    for (const auto& [name, member] : value.items()) {
        if (!freeNames) {
            ZEMORA_FUZZ_CHECK(folded.insert(asciiUpper(name)).second,
                              "an accepted object holds two keys of one name");
        }
        // Header names are free (a map, not fields of the program's).
        checkAccepted(member, depth + 1, asciiUpper(name) == "HEADERS");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view config(reinterpret_cast<const char*>(data), size);
    const auto checked = zemora::checkTunnelConfig(config);
    if (!checked) {
        const std::string& text = checked.error().text;
        ZEMORA_FUZZ_CHECK(text == "unsafe config: not JSON" || text.ends_with("not allowed"),
                          "a refusal in another form");
        ZEMORA_FUZZ_CHECK(text.starts_with("unsafe config: "), "a refusal in another form");
        return 0;
    }
    ZEMORA_FUZZ_CHECK(checked->bytes() == config, "the checked bytes are not the config's");
    ZEMORA_FUZZ_CHECK(nlohmann::json::accept(config), "an accepted config is not JSON");
    // The library keeps the last of two equal keys; the checks refused those already.
    const auto parsed = nlohmann::json::parse(config);
    ZEMORA_FUZZ_CHECK(parsed.is_object(), "an accepted config is not an object");
    checkAccepted(parsed, 1, false);
    return 0;
}
