/*
 * Turns the command line into an Options value or a text saying what is wrong with it, stopping at
 * the first problem. One pass over the arguments checks each value by itself; rules that join
 * several options are checked after the loop, so the options may come in any order. Numbers go
 * through one strict integer parser that leaves the range to its callers. The loopback test judges
 * the host's text alone and resolves no names.
 */
#include "options.h"

#include <charconv>
#include <cstdint>

namespace zemora::devbackend {

namespace {

// The whole text must be one number: "80x", " 80", "+80", an empty text and a value too large for
// long long all give none. A minus sign is accepted, so callers that need a lower bound must check
// it.
std::optional<long long> parseInteger(std::string_view text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits "[::1]:8080" at "]:" into ::1 and 8080, dropping the brackets; without brackets the last
// colon divides host from port. options is written only once both halves have passed.
bool parseListen(std::string_view text, Options& options) {
    std::string_view host;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("]:");
        if (close == std::string_view::npos) {
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        auto colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    auto number = parseInteger(port);
    // Port 0 is let through because it asks for any free port. An empty host, as in ":8080", is
    // refused rather than taken as all interfaces.
    if (host.empty() || !number || *number < 0 || *number > 65535) {
        return false;
    }
    options.host = std::string(host);
    options.port = static_cast<int>(*number);
    return true;
}

// Wants exactly four dotted parts with 127 first, so the short form "127.1" is refused even though
// some resolvers accept it.
bool isDottedLoopback(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    // The bound is <= so that a trailing dot is noticed: in "127.0.0.1." the last round starts at
    // 10, the text's size, finds an empty part and refuses. With < the loop would end with four
    // parts counted and accept it.
    while (start <= host.size()) {
        auto dot = host.find('.', start);
        auto part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        auto value = parseInteger(part);
        if (part.empty() || part.size() > 3 || !value || *value > 255) {
            return false;
        }
        if (parts == 0 && *value != 127) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts == 4;
}

}  // namespace

// Names are compared exactly, so "LOCALHOST" or a longer spelling of ::1 does not count as
// loopback.
bool isLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "::1" || isDottedLoopback(host);
}

// The defaults are typed into the text: 60 and 600 seconds repeat OtpSettings, so a change there
// has to be made here as well.
std::string usageText() {
    return "usage: zemora-devbackend --listen HOST:PORT [options]\n"
           "\n"
           "  --listen HOST:PORT        address to serve on (plain HTTP unless\n"
           "                            --tls-authority); PORT 0 takes any free "
           "port\n"
           "  --print-port              print PORT=<n> as the first line of standard output\n"
           "  --allow-non-loopback      serve on an address other than loopback (the /test/\n"
           "                            controls are then open to that network)\n"
           "  --update-version TEXT     publish an app update with this version name...\n"
           "  --update-build N          ...and this build number (both or neither)\n"
           "  --update-min-build N      builds below N must update (default 1)\n"
           "  --update-size BYTES       size of the generated installer (default 1048576)\n"
           "  --otp-resend-sec N        seconds between two e-mail codes to one address (60)\n"
           "  --otp-ttl-sec N           lifetime of an e-mail code in seconds (600)\n"
           "  --tls-authority DIR       serve HTTPS with a certificate issued at start by the\n"
           "                            test authority in DIR (ca.pem, ca-key.pem)\n"
           "  --tls-fault NAME          spoil that certificate: wrong-host, expired,\n"
           "                            self-signed or untrusted-authority (default none)\n"
           "  --make-test-authority DIR write a new test authority into DIR and end\n"
           "  --help                    show this text\n";
}

// Update and TLS values wait in optionals, which keep "not given" apart from a given value until
// the combined checks below. A repeated option overwrites its earlier value. --help does not end
// the loop, so a bad argument beside it is still reported.
std::variant<Options, std::string> parseOptions(int argc, const char* const* argv) {
    Options options;
    bool listenGiven = false;
    std::optional<std::string> updateVersion;
    std::optional<long long> updateBuild, updateMinBuild, updateSize;
    std::optional<std::string> tlsAuthority;
    std::optional<TlsFault> tlsFault;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Steps i onto the next argument so that the loop does not read it as an option; call it
        // once per option. It takes whatever follows, even a text that begins with "--".
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // A missing value and one that is not a number both leave out empty, so callers report the
        // two with the same message.
        auto integerValue = [&](std::optional<long long>& out) {
            auto text = value();
            out = text ? parseInteger(*text) : std::nullopt;
            return out.has_value();
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--print-port") {
            options.printPort = true;
        } else if (arg == "--allow-non-loopback") {
            options.allowNonLoopback = true;
        } else if (arg == "--listen") {
            auto text = value();
            if (!text || !parseListen(*text, options)) {
                return std::string("--listen needs HOST:PORT, for example 127.0.0.1:8080");
            }
            listenGiven = true;
        } else if (arg == "--update-version") {
            auto text = value();
            if (!text) {
                return std::string("--update-version needs a version name");
            }
            updateVersion = std::string(*text);
        } else if (arg == "--update-build") {
            if (!integerValue(updateBuild)) {
                return std::string("--update-build needs a number");
            }
        } else if (arg == "--update-min-build") {
            if (!integerValue(updateMinBuild)) {
                return std::string("--update-min-build needs a number");
            }
        } else if (arg == "--update-size") {
            if (!integerValue(updateSize) || *updateSize < 0) {
                return std::string("--update-size needs a number of bytes");
            }
        } else if (arg == "--tls-authority" || arg == "--make-test-authority") {
            auto text = value();
            if (!text || text->empty()) {
                return std::string(arg) + " needs a folder";
            }
            if (arg == "--tls-authority") {
                tlsAuthority = std::string(*text);
            } else {
                options.makeAuthorityFolder = std::string(*text);
            }
        } else if (arg == "--tls-fault") {
            auto text = value();
            tlsFault = text ? tlsFaultNamed(*text) : std::nullopt;
            if (!tlsFault) {
                return std::string(
                    "--tls-fault needs none, wrong-host, expired, self-signed or "
                    "untrusted-authority");
            }
        } else if (arg == "--otp-resend-sec" || arg == "--otp-ttl-sec") {
            // Both options share the range of 0 seconds to one day; arg then picks which duration
            // in options.otp receives the value.
            std::optional<long long> seconds;
            if (!integerValue(seconds) || *seconds < 0 || *seconds > 86400) {
                return std::string(arg) + " needs a number of seconds from 0 to 86400";
            }
            (arg == "--otp-resend-sec" ? options.otp.resendAfter : options.otp.lifetime) =
                std::chrono::seconds(*seconds);
        } else {
            return "unknown argument: " + std::string(arg);
        }
    }
    // Returns before the combined checks so that these two work without --listen. host may be
    // empty in this result, so the caller has to end before it uses the address.
    if (options.help || options.makeAuthorityFolder) {
        return options;
    }
    if (tlsFault && !tlsAuthority) {
        return std::string("--tls-fault needs --tls-authority");
    }
    if (tlsAuthority) {
        options.tls = TlsSettings{*tlsAuthority, tlsFault.value_or(TlsFault::none)};
    }
    if (!listenGiven) {
        return std::string("--listen HOST:PORT is required");
    }
    // Refuses one without the other. From here on a set updateVersion means that updateBuild is
    // set too, which the dereference below relies on.
    if (updateVersion.has_value() != updateBuild.has_value()) {
        return std::string("--update-version and --update-build go together");
    }
    if ((updateMinBuild || updateSize) && !updateVersion) {
        return std::string("--update-min-build and --update-size need --update-version");
    }
    if (updateVersion) {
        UpdateManifest manifest;
        manifest.version = *updateVersion;
        // Anything outside 1 to INT32_MAX becomes 0 instead of being narrowed: 4294967297 would
        // otherwise turn into build 1. The verdict on the resulting manifest is left to
        // updateManifestProblem.
        auto asInt = [](long long v) { return v > 0 && v <= INT32_MAX ? static_cast<int>(v) : 0; };
        manifest.buildNumber = asInt(*updateBuild);
        if (updateMinBuild) {
            manifest.minSupportedBuild = asInt(*updateMinBuild);
        }
        // The loop has already refused negative sizes, so the cast cannot wrap to a huge one.
        // Without the option the manifest keeps its own default.
        if (updateSize) {
            manifest.sizeBytes = static_cast<std::size_t>(*updateSize);
        }
        if (auto problem = updateManifestProblem(manifest); !problem.empty()) {
            return "update: " + problem;
        }
        options.update = manifest;
    }
    return options;
}

}  // namespace zemora::devbackend
