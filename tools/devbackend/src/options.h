#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "otp_store.h"
#include "tls_server.h"
#include "update_publisher.h"

namespace zemora::devbackend {

struct Options {
    std::string host;
    int port = 0;
    bool printPort = false;
    bool allowNonLoopback = false;
    bool help = false;
    OtpSettings otp;
    std::optional<UpdateManifest> update;
    // HTTPS instead of plain HTTP (--tls-authority, --tls-fault).
    std::optional<TlsSettings> tls;
    // --make-test-authority: write a new test authority into this folder and end.
    std::optional<std::string> makeAuthorityFolder;
};

// The command line's meaning, or the text of what is wrong with it.
std::variant<Options, std::string> parseOptions(int argc, const char* const* argv);

std::string usageText();

// 127.0.0.0/8, ::1 or localhost: the test controls must not be reachable from elsewhere.
bool isLoopbackHost(std::string_view host);

}  // namespace zemora::devbackend
