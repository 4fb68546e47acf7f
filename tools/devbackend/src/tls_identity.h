#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// What is wrong with the certificate the server presents, so that tests can watch a client
// refuse each kind of bad certificate. `none` is a certificate a client that trusts the test
// authority accepts.
enum class TlsFault {
    none,
    // Issued by the test authority, but for a name that is not loopback.
    wrongHost,
    // Issued by the test authority for loopback, valid until yesterday.
    expired,
    // For loopback, signed with its own key.
    selfSigned,
    // For loopback, issued by an authority made on the spot that nobody trusts.
    untrustedAuthority,
};

std::optional<TlsFault> tlsFaultNamed(std::string_view name);
std::string_view tlsFaultName(TlsFault fault);

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificateHandle = std::unique_ptr<X509, CertificateFree>;

// A certificate with its private key.
struct TlsIdentity {
    CertificateHandle certificate;
    KeyHandle key;
};

// The names every server certificate is issued for (a wrong-host one excepted).
inline constexpr std::string_view kLoopbackNames = "DNS:localhost,IP:127.0.0.1,IP:::1";
// The one name a wrong-host certificate is issued for.
inline constexpr std::string_view kWrongHostName = "wrong-host.invalid";

// A new certificate authority (its own key, a self-signed CA certificate valid for a week).
// Throws std::runtime_error with OpenSSL's reason when a step fails.
TlsIdentity makeAuthority(std::string_view commonName);

// A new server identity for loopback issued by `authority`, spoiled as `fault` says.
TlsIdentity issueServerIdentity(const TlsIdentity& authority, TlsFault fault);

// PEM files; the key file is made readable by its owner only. Both throw std::runtime_error.
void writeIdentity(const TlsIdentity& identity, const std::string& certificatePath,
                   const std::string& keyPath);
TlsIdentity readIdentity(const std::string& certificatePath, const std::string& keyPath);

// The file names of the test authority in the folder that --make-test-authority writes and
// --tls-authority reads.
inline constexpr std::string_view kAuthorityCertificateFile = "ca.pem";
inline constexpr std::string_view kAuthorityKeyFile = "ca-key.pem";

}  // namespace zemora::devbackend
