#pragma once

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>

#include "tls_identity.h"

namespace zemora::devbackend {

// HTTPS on the test authority found in `authorityFolder` (ca.pem and ca-key.pem, as
// --make-test-authority writes them): at every start the server issues itself a new
// certificate from it, spoiled as `fault` says.
struct TlsSettings {
    std::string authorityFolder;
    TlsFault fault = TlsFault::none;
};

// A plain HTTP server without settings, else an HTTPS one. Throws std::runtime_error when
// the authority cannot be read or the certificate not be issued.
std::shared_ptr<httplib::Server> makeServer(const std::optional<TlsSettings>& tls);

// Writes a new test authority into `folder` (which must exist).
void writeTestAuthority(const std::string& folder);

// GET /test/tls: {"scheme", "fault", "handshakes": {<server name>: count}}, the last being
// how many TLS handshakes clients have begun since the start, by the server name they asked
// for ("" for none: a client that dials https://127.0.0.1 names no server; one that asks for
// https://localhost does), so that tests can tell a client that gave up on a bad
// certificate from one that keeps trying.
void installTlsTestRoute(httplib::Server& server, const std::optional<TlsSettings>& tls);

}  // namespace zemora::devbackend
