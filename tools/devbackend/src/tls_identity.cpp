/*
 * Makes, saves and loads the certificates and keys of a TLS test server. makeAuthority creates a
 * self-signed authority, and issueServerIdentity uses one to sign a localhost certificate, on
 * request with one chosen defect. Certificates are built in a fixed order: key, names and dates
 * first, then extensions, and the signature last, because it covers all the rest. Failed steps
 * throw, and the handles then free what was made so far.
 */
#include "tls_identity.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace zemora::devbackend {

namespace {

constexpr long kHour = 3600;
constexpr long kDay = 24 * kHour;

// Reports the oldest error in OpenSSL's queue for this thread, or `what` alone when the queue is
// empty. Clearing the rest keeps a later failure from being explained by a stale entry.
[[noreturn]] void fail(std::string_view what) {
    std::string reason(what);
    if (unsigned long code = ERR_get_error(); code != 0) {
        std::array<char, 256> text{};
        ERR_error_string_n(code, text.data(), text.size());
        reason += ": ";
        reason += text.data();
    }
    ERR_clear_error();
    throw std::runtime_error(reason);
}

KeyHandle newKey() {
    KeyHandle key(EVP_EC_gen("P-256"));
    if (!key) {
        fail("making a key");
    }
    return key;
}

void setRandomSerial(X509* certificate) {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        fail("drawing a serial number");
    }
    bytes[0] &= 0x7F;  // positive
    std::uint64_t serial = 0;
    for (unsigned char byte : bytes) {
        // Takes the bytes most significant first: 0x01 followed by 0x02 gives 0x0102. With the top
        // bit cleared above, the result stays below 2^63.
        serial = (serial << 8) | byte;
    }
    if (ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial) != 1) {
        fail("setting the serial number");
    }
}

// The name returned belongs to the certificate, so adding entries changes the certificate directly
// and nothing is freed here. The length -1 asks OpenSSL to measure a null-terminated string, which
// a string_view need not be, hence the std::string copy.
void setName(X509* certificate, std::string_view commonName) {
    X509_NAME* name = X509_get_subject_name(certificate);
    if (X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>("Zemora tests"), -1, -1,
                                   0) != 1 ||
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>(std::string(commonName).c_str()), -1, -1,
            0) != 1) {
        fail("naming the certificate");
    }
}

// The context gives OpenSSL both certificates, from which it computes values such as "hash" (from
// the subject's public key) and "keyid" (from the issuer's key identifier). The public key, and
// the issuer's own extensions, must therefore be in place before the call.
void addExtension(X509* certificate, X509* issuer, int nid, std::string_view value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension =
        X509V3_EXT_conf_nid(nullptr, &context, nid, std::string(value).c_str());
    if (extension == nullptr) {
        fail("making the extension " + std::string(value));
    }
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so this one is ours to free whether or not it succeeded; freeing
    // before the check avoids a leak when fail throws.
    X509_EXTENSION_free(extension);
    if (added != 1) {
        fail("adding the extension " + std::string(value));
    }
}

// A certificate for `key` named `commonName`, valid from `notBefore` to `notAfter` seconds
// from now, not yet signed.
CertificateHandle newCertificate(EVP_PKEY* key, std::string_view commonName, long notBefore,
                                 long notAfter) {
    CertificateHandle certificate(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1) {
        fail("making a certificate");
    }
    setRandomSerial(certificate.get());
    setName(certificate.get(), commonName);
    if (X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBefore) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfter) == nullptr ||
        X509_set_pubkey(certificate.get(), key) != 1) {
        fail("filling in a certificate");
    }
    return certificate;
}

// The issuer name is set first because the signature covers it. X509_sign returns the signature's
// size, so failure is 0 here rather than anything but 1. Passing a certificate as its own issuer,
// with its own key, makes it self-signed.
void sign(X509* certificate, X509* issuer, EVP_PKEY* issuerKey) {
    if (X509_set_issuer_name(certificate, X509_get_subject_name(issuer)) != 1 ||
        X509_sign(certificate, issuerKey, EVP_sha256()) == 0) {
        fail("signing a certificate");
    }
}

// unique_ptr does not call its deleter on a null pointer, so fclose is not reached when fopen
// failed.
struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileClose>;

FileHandle openFile(const std::string& path, const char* mode) {
    FileHandle file(std::fopen(path.c_str(), mode));
    if (!file) {
        throw std::runtime_error("cannot open " + path);
    }
    return file;
}

}  // namespace

// Accepts "none" as a name too; nullopt means the name is unknown, not that no fault was asked
// for.
std::optional<TlsFault> tlsFaultNamed(std::string_view name) {
    for (TlsFault fault : {TlsFault::none, TlsFault::wrongHost, TlsFault::expired,
                           TlsFault::selfSigned, TlsFault::untrustedAuthority}) {
        if (tlsFaultName(fault) == name) {
            return fault;
        }
    }
    return std::nullopt;
}

std::string_view tlsFaultName(TlsFault fault) {
    switch (fault) {
        case TlsFault::none:
            return "none";
        case TlsFault::wrongHost:
            return "wrong-host";
        case TlsFault::expired:
            return "expired";
        case TlsFault::selfSigned:
            return "self-signed";
        case TlsFault::untrustedAuthority:
            return "untrusted-authority";
    }
    return "none";
}

TlsIdentity makeAuthority(std::string_view commonName) {
    KeyHandle key = newKey();
    // Starting an hour in the past lets a client whose clock runs up to an hour slow accept the
    // certificate; it ends in seven days.
    CertificateHandle certificate = newCertificate(key.get(), commonName, -kHour, 7 * kDay);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage,
                 "critical,keyCertSign,cRLSign");
    // The "keyid" extension in issueServerIdentity takes its value from this identifier.
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    sign(certificate.get(), certificate.get(), key.get());
    return {std::move(certificate), std::move(key)};
}

// Each fault changes one aspect of an otherwise normal certificate (name, dates or signer), so
// that a client's refusal can be traced to that aspect.
TlsIdentity issueServerIdentity(const TlsIdentity& authority, TlsFault fault) {
    // The untrusted authority lives only as long as it takes to sign.
    TlsIdentity stranger;
    // Points at either the caller's authority or the local one, which is why that one is declared
    // at function scope and not inside the branch.
    const TlsIdentity* issuer = &authority;
    if (fault == TlsFault::untrustedAuthority) {
        stranger = makeAuthority("Zemora untrusted test authority");
        issuer = &stranger;
    }
    const bool expired = fault == TlsFault::expired;
    const bool wrongHost = fault == TlsFault::wrongHost;
    KeyHandle key = newKey();
    // The expired window is one day long and closed a day ago; the normal one runs from an hour
    // ago to a day ahead.
    CertificateHandle certificate =
        newCertificate(key.get(), wrongHost ? kWrongHostName : "localhost",
                       expired ? -2 * kDay : -kHour, expired ? -kDay : kDay);
    X509* signer = fault == TlsFault::selfSigned ? certificate.get() : issuer->certificate.get();
    addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    // The wrong name has to go here as well as into the common name, because TLS clients match the
    // host against these alternative names.
    addExtension(certificate.get(), signer, NID_subject_alt_name,
                 wrongHost ? "DNS:" + std::string(kWrongHostName) : std::string(kLoopbackNames));
    if (fault == TlsFault::selfSigned) {
        sign(certificate.get(), certificate.get(), key.get());
    } else {
        // Left out when self-signed: the certificate has no subject key identifier of its own to
        // refer to.
        addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid");
        sign(certificate.get(), signer, issuer->key.get());
    }
    return {std::move(certificate), std::move(key)};
}

void writeIdentity(const TlsIdentity& identity, const std::string& certificatePath,
                   const std::string& keyPath) {
    {
        FileHandle file = openFile(certificatePath, "w");
        if (PEM_write_X509(file.get(), identity.certificate.get()) != 1) {
            fail("writing " + certificatePath);
        }
    }
    // Created private from the start, not narrowed after the key is in it.
    const mode_t previous = umask(077);
    FileHandle file(std::fopen(keyPath.c_str(), "w"));
    // The umask applies to the whole process, so it is restored at once, before the check that may
    // throw; openFile would throw with it still changed. Under 077 a new file that fopen would
    // create with mode 0666 gets 0600.
    umask(previous);
    if (!file) {
        throw std::runtime_error("cannot open " + keyPath);
    }
    // Without a cipher the key is written unencrypted, so readIdentity needs no passphrase.
    if (PEM_write_PrivateKey(file.get(), identity.key.get(), nullptr, nullptr, 0, nullptr,
                             nullptr) != 1) {
        fail("writing " + keyPath);
    }
}

TlsIdentity readIdentity(const std::string& certificatePath, const std::string& keyPath) {
    TlsIdentity identity;
    {
        FileHandle file = openFile(certificatePath, "r");
        identity.certificate.reset(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
        if (!identity.certificate) {
            fail("reading the certificate " + certificatePath);
        }
    }
    FileHandle file = openFile(keyPath, "r");
    identity.key.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!identity.key) {
        fail("reading the key " + keyPath);
    }
    // Catches files from two different identities here, at load time, instead of in a later TLS
    // setup or handshake.
    if (X509_check_private_key(identity.certificate.get(), identity.key.get()) != 1) {
        fail(keyPath + " is not the key of " + certificatePath);
    }
    return identity;
}

}  // namespace zemora::devbackend
