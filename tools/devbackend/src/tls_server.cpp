#include "tls_server.h"

#include <openssl/ssl.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "http_replies.h"

namespace zemora::devbackend {

namespace {

// Handshakes begun, by the server name the client asked for (SNI; none when it dialled an
// address, as browsers and Qt do). The tests' own controls ask for "localhost" and the client
// under test dials 127.0.0.1, so each is counted apart.
std::mutex handshakesMutex;
std::map<std::string, long> handshakesByName;

int countHandshake(SSL* connection, int* /*alert*/, void* /*argument*/) {
    // SSL_get_servername is not yet filled in when the hello arrives.
    const unsigned char* extension = nullptr;
    std::size_t length = 0;
    std::string name;
    if (SSL_client_hello_get0_ext(connection, TLSEXT_TYPE_server_name, &extension, &length) == 1 &&
        length > 5) {
        // A list length (2), a name type (1) and the name's length (2) come first.
        name.assign(reinterpret_cast<const char*>(extension) + 5, length - 5);
    }
    std::lock_guard lock(handshakesMutex);
    ++handshakesByName[name];
    return SSL_CLIENT_HELLO_SUCCESS;
}

std::string inFolder(const std::string& folder, std::string_view file) {
    return folder + "/" + std::string(file);
}

}  // namespace

std::shared_ptr<httplib::Server> makeServer(const std::optional<TlsSettings>& tls) {
    if (!tls) {
        return std::make_shared<httplib::Server>();
    }
    const TlsIdentity authority =
        readIdentity(inFolder(tls->authorityFolder, kAuthorityCertificateFile),
                     inFolder(tls->authorityFolder, kAuthorityKeyFile));
    const TlsIdentity server = issueServerIdentity(authority, tls->fault);
    // The server context takes its own references to the certificate and the key.
    auto https = std::make_shared<httplib::SSLServer>(server.certificate.get(), server.key.get());
    if (!https->is_valid()) {
        throw std::runtime_error("the TLS context cannot be set up with the issued certificate");
    }
    SSL_CTX* context = https->ssl_context();
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_client_hello_cb(context, countHandshake, nullptr);
    return https;
}

void writeTestAuthority(const std::string& folder) {
    const TlsIdentity authority = makeAuthority("Zemora test authority");
    writeIdentity(authority, inFolder(folder, kAuthorityCertificateFile),
                  inFolder(folder, kAuthorityKeyFile));
}

void installTlsTestRoute(httplib::Server& server, const std::optional<TlsSettings>& tls) {
    const std::string scheme = tls ? "https" : "http";
    const std::string fault(tls ? tlsFaultName(tls->fault) : "none");
    server.Get("/test/tls", [scheme, fault](const httplib::Request&, httplib::Response& res) {
        nlohmann::json byName = nlohmann::json::object();
        {
            std::lock_guard lock(handshakesMutex);
            for (const auto& [name, count] : handshakesByName) {
                byName[name] = count;
            }
        }
        sendJson(res, 200, {{"scheme", scheme}, {"fault", fault}, {"handshakes", byName}});
    });
}

}  // namespace zemora::devbackend
