/*
 * Turns the parsed configuration into one FakeOptions, or into an error text and no options. Each
 * field passes through a helper that leaves the default when the key is absent, and the chain of
 * calls stops at the first bad value, so the error names that field. Two settings go through local
 * variables first, because their stored form differs from the JSON.
 */
#include "fake_options.h"

namespace fake_tunnel {
namespace {

// Treats a missing key as success. The conversion throws before the assignment happens, so a
// failed read leaves the target unchanged.
template <typename T>
bool take(const nlohmann::json& fake, const char* key, T& into, std::string& error) {
    const auto found = fake.find(key);
    if (found == fake.end()) {
        return true;
    }
    try {
        into = found->get<T>();
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = std::string("fake.") + key + ": " + e.what();
        return false;
    }
}

}  // namespace

std::optional<FakeOptions> readFakeOptions(const nlohmann::json& config, std::string& error) {
    FakeOptions options;
    if (!config.is_object() || !config.contains("fake")) {
        return options;
    }
    const auto& fake = config["fake"];
    if (!fake.is_object()) {
        error = "fake: must be an object";
        return std::nullopt;
    }
    std::string stream = "stdout";
    std::uint64_t exitAfterMs = 0;
    const bool ok =
        take(fake, "lines", options.lines, error) && take(fake, "line", options.line, error) &&
        take(fake, "numbered", options.numbered, error) && take(fake, "stream", stream, error) &&
        take(fake, "nonUtf8", options.nonUtf8, error) && take(fake, "crlf", options.crlf, error) &&
        take(fake, "longLine", options.longLine, error) &&
        take(fake, "exitAfterMs", exitAfterMs, error) &&
        take(fake, "exitCode", options.exitCode, error) &&
        take(fake, "floodBytes", options.floodBytes, error) &&
        take(fake, "exitAfterFlood", options.exitAfterFlood, error) &&
        take(fake, "marker", options.marker, error);
    if (!ok) {
        return std::nullopt;
    }
    if (stream != "stdout" && stream != "stderr") {
        error = "fake.stream: must be \"stdout\" or \"stderr\"";
        return std::nullopt;
    }
    options.toStderr = stream == "stderr";
    // Presence matters, not the value: an explicit 0 means exit without waiting, while an absent
    // key leaves the optional empty.
    if (fake.contains("exitAfterMs")) {
        options.exitAfterMs = exitAfterMs;
    }
    return options;
}

}  // namespace fake_tunnel
