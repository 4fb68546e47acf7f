// The certificates the stand-in issues itself, checked the way a client checks them: against
// a store that trusts only the test authority, for the loopback address, at the present time.

#include "tls_identity.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "options.h"

namespace zemora::devbackend {
namespace {

// Issues certificates from a test authority and has OpenSSL judge them, then covers writing and
// reading an identity, the names of the faults and the command-line options that select one.
// verify() builds a new store and context on each call, so no verdict depends on an earlier one.
// The parameterised certificate suite shares one authority between its cases, while the
// stand-alone certificate tests make their own.
struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct StoreContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};

// X509_V_OK, or the reason the certificate is refused for `host`.
int verify(const TlsIdentity& authority, const TlsIdentity& server, const std::string& host) {
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    // The store takes its own reference, so `authority` still owns its certificate afterwards.
    X509_STORE_add_cert(store.get(), authority.certificate.get());
    // Declared after the store so that it is destroyed first: the context only borrows the store
    // and the server certificate.
    std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
    // The null list means no intermediates are offered, so the issuer has to be found in the store
    // itself.
    X509_STORE_CTX_init(context.get(), store.get(), server.certificate.get(), nullptr);
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    // Without a purpose, a certificate not meant for TLS servers could pass as well.
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    if (host.find_first_not_of("0123456789.") == std::string::npos ||
        host.find(':') != std::string::npos) {
        X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str());
    } else {
        X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size());
    }
    // The result is taken from the context, which keeps the reason for a refusal and not just pass
    // or fail.
    X509_verify_cert(context.get());
    return X509_STORE_CTX_get_error(context.get());
}

struct FaultCase {
    std::string name;
    TlsFault fault;
    // What a client that trusts only the test authority makes of it, asking for
    // "localhost", and asking for 127.0.0.1 or ::1.
    int verdict;
    // Differs from `verdict` only in the wrongHost row, since OpenSSL reports a name mismatch and
    // an address mismatch with separate codes.
    int addressVerdict;
};

class IssuedCertificateTest : public ::testing::TestWithParam<FaultCase> {
protected:
    // Made once for the suite and only read by the cases, so they can run in any order.
    static inline std::unique_ptr<TlsIdentity> authority_;
    static void SetUpTestSuite() {
        authority_ = std::make_unique<TlsIdentity>(makeAuthority("Zemora test authority"));
    }
    // Frees the OpenSSL objects when the suite ends, not during static destruction, when the
    // library may already have cleaned up after itself.
    static void TearDownTestSuite() { authority_.reset(); }
};

TEST_P(IssuedCertificateTest, IsJudgedAsItsFaultSays) {
    const TlsIdentity server = issueServerIdentity(*authority_, GetParam().fault);
    for (const std::string host : {"127.0.0.1", "::1", "localhost"}) {
        // For wrongHost, "localhost" expects the hostname mismatch and both addresses expect the
        // address mismatch.
        const int expected = host == "localhost" ? GetParam().verdict : GetParam().addressVerdict;
        // The second verify() runs only when the comparison fails, to put the reason into words.
        EXPECT_EQ(verify(*authority_, server, host), expected)
            << host << ": " << X509_verify_cert_error_string(verify(*authority_, server, host));
    }
    // Holds for every fault: a server must be able to present even a bad certificate with its
    // matching key.
    EXPECT_EQ(X509_check_private_key(server.certificate.get(), server.key.get()), 1);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and free
// of spaces and dashes. selfSigned and untrustedAuthority get different codes: the first is its
// own issuer, the second names an issuer the store does not hold.
INSTANTIATE_TEST_SUITE_P(
    Faults, IssuedCertificateTest,
    ::testing::Values(FaultCase{"none", TlsFault::none, X509_V_OK, X509_V_OK},
                      FaultCase{"wrongHost", TlsFault::wrongHost, X509_V_ERR_HOSTNAME_MISMATCH,
                                X509_V_ERR_IP_ADDRESS_MISMATCH},
                      FaultCase{"expired", TlsFault::expired, X509_V_ERR_CERT_HAS_EXPIRED,
                                X509_V_ERR_CERT_HAS_EXPIRED},
                      FaultCase{"selfSigned", TlsFault::selfSigned,
                                X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
                                X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
                      FaultCase{"untrustedAuthority", TlsFault::untrustedAuthority,
                                X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
                                X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY}),
    [](const auto& row) { return row.param.name; });

// Shows that the certificate's chain, dates and purpose are in order, so the wrongHost refusals
// come from the host alone.
TEST(IssuedCertificate, AWrongHostOneHoldsForItsOwnNameOnly) {
    const TlsIdentity authority = makeAuthority("Zemora test authority");
    const TlsIdentity server = issueServerIdentity(authority, TlsFault::wrongHost);

    EXPECT_EQ(verify(authority, server, std::string(kWrongHostName)), X509_V_OK);
}

TEST(IssuedCertificate, TheAuthorityIsACertificateAuthorityAndTheServerIsNot) {
    const TlsIdentity authority = makeAuthority("Zemora test authority");
    const TlsIdentity server = issueServerIdentity(authority, TlsFault::none);

    // Exactly 1 matters, because OpenSSL returns other non-zero values for certificates that lack
    // the CA constraint but might still act as an authority.
    EXPECT_EQ(X509_check_ca(authority.certificate.get()), 1);
    EXPECT_EQ(X509_check_ca(server.certificate.get()), 0);
    // Serial numbers are drawn, so two servers never share one.
    const TlsIdentity other = issueServerIdentity(authority, TlsFault::none);
    EXPECT_NE(ASN1_INTEGER_cmp(X509_get_serialNumber(server.certificate.get()),
                               X509_get_serialNumber(other.certificate.get())),
              0);
}

TEST(IssuedCertificate, SurvivesAWriteAndARead) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zemora-tls-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` must be writable and holds the real folder
    // name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const TlsIdentity authority = makeAuthority("Zemora test authority");
    const std::string certificate = (folder / "ca.pem").string();
    const std::string key = (folder / "ca-key.pem").string();

    writeIdentity(authority, certificate, key);
    const TlsIdentity read = readIdentity(certificate, key);

    EXPECT_EQ(X509_cmp(read.certificate.get(), authority.certificate.get()), 0);
    // The mask drops the setuid, setgid and sticky bits; what remains must be exactly 0600.
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A key that does not belong to the certificate is refused.
    const TlsIdentity stranger = makeAuthority("another");
    // Overwrites only the key file, so ca.pem now lies beside a key from another pair.
    writeIdentity(stranger, (folder / "other.pem").string(), key);
    EXPECT_THROW(readIdentity(certificate, key), std::runtime_error);
    std::filesystem::remove_all(folder);
}

TEST(TlsFaultNames, NameEveryFaultBothWays) {
    // The list is written by hand: a new fault is not covered until it is added here.
    for (TlsFault fault : {TlsFault::none, TlsFault::wrongHost, TlsFault::expired,
                           TlsFault::selfSigned, TlsFault::untrustedAuthority}) {
        EXPECT_EQ(tlsFaultNamed(tlsFaultName(fault)), fault) << tlsFaultName(fault);
    }
    // Case counts: the option rows accept "expired", while "Expired" names nothing.
    EXPECT_EQ(tlsFaultNamed("Expired"), std::nullopt);
}

struct TlsArguments {
    std::string name;
    // Leaves out the program name, which the test puts in front.
    std::vector<const char*> argv;
    std::string problem;  // empty: accepted
};

class TlsOptionsTest : public ::testing::TestWithParam<TlsArguments> {};

TEST_P(TlsOptionsTest, AreReadOrRefused) {
    std::vector<const char*> argv = {"zemora-devbackend"};
    argv.insert(argv.end(), GetParam().argv.begin(), GetParam().argv.end());
    // The vector has no closing null pointer as main's argv has, so the count is what bounds the
    // reading.
    auto parsed = parseOptions(static_cast<int>(argv.size()), argv.data());
    if (GetParam().problem.empty()) {
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    } else {
        // Stops the test if the options were accepted, since std::get below would then throw.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
        EXPECT_NE(std::get<std::string>(parsed).find(GetParam().problem), std::string::npos)
            << std::get<std::string>(parsed);
    }
}

// Each expected problem is a part of the message, so the unknownFault row matches only the
// beginning of the list of names.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TlsOptionsTest,
    ::testing::Values(
        TlsArguments{"authority", {"--listen", "127.0.0.1:0", "--tls-authority", "/tmp/ca"}, ""},
        TlsArguments{"fault",
                     {"--listen", "127.0.0.1:0", "--tls-authority", "d", "--tls-fault", "expired"},
                     ""},
        TlsArguments{"faultAlone",
                     {"--listen", "127.0.0.1:0", "--tls-fault", "expired"},
                     "--tls-fault needs --tls-authority"},
        TlsArguments{"unknownFault",
                     {"--listen", "127.0.0.1:0", "--tls-authority", "d", "--tls-fault", "old"},
                     "--tls-fault needs none, wrong-host"},
        TlsArguments{"authorityWithoutFolder",
                     {"--listen", "127.0.0.1:0", "--tls-authority"},
                     "--tls-authority needs a folder"},
        TlsArguments{"makeAuthorityNeedsNoListen", {"--make-test-authority", "/tmp/x"}, ""}),
    [](const auto& row) { return row.param.name; });

TEST(TlsOptions, CarryTheFolderAndTheFault) {
    std::vector<const char*> argv = {"zemora-devbackend", "--listen", "127.0.0.1:0",
                                     "--tls-authority",   "/tmp/ca",  "--tls-fault",
                                     "self-signed"};
    // If the arguments were refused, std::get throws and the test fails here.
    auto options = std::get<Options>(parseOptions(static_cast<int>(argv.size()), argv.data()));

    ASSERT_TRUE(options.tls.has_value());
    EXPECT_EQ(options.tls->authorityFolder, "/tmp/ca");
    EXPECT_EQ(options.tls->fault, TlsFault::selfSigned);
}

}  // namespace
}  // namespace zemora::devbackend
