// The stand-in over HTTPS: a test authority made by the executable, a server certificate it
// issues itself at start, each spoiled certificate refused by a client that trusts only that
// authority, and the handshakes counted for the tests that watch a client give up.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// A fresh test authority in a folder of its own, removed afterwards.
class TestAuthority {
public:
    // The folder exists before the program runs, because `writeTestAuthority` writes into it and
    // does not create it.
    TestAuthority() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zemora-authority-XXXXXX").string();
        // `mkdtemp` overwrites the six X's in place, so it needs the string's own writable buffer;
        // afterwards `pattern` holds the path really created.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        folder_ = pattern;
        // The outcome is stored, not checked, since gtest's ASSERT macros cannot be used in a
        // constructor. A test that cares reads it through `made()`.
        made_ = runToCompletion({"--make-test-authority", folder_.string()});
    }
    // Tests declare the authority before the backend, so the backend is destroyed first and its
    // folder outlives it.
    ~TestAuthority() { std::filesystem::remove_all(folder_); }
    // A copy would remove the same folder a second time, while the other object still uses it.
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    std::string folder() const { return folder_.string(); }
    std::string certificate() const { return (folder_ / "ca.pem").string(); }
    const FinishedRun& made() const { return made_; }

private:
    std::filesystem::path folder_;
    FinishedRun made_;
};

std::unique_ptr<httplib::SSLClient> clientTrusting(const TestAuthority& authority,
                                                   const std::string& host, int port) {
    auto client = std::make_unique<httplib::SSLClient>(host, port);
    client->set_ca_cert_path(authority.certificate().c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(5);
    return client;
}

// The handshake counts of /test/tls, read by name (SNI "localhost"), the way the tests'
// controls read them, without verification: the certificate may be a spoiled one.
nlohmann::json tlsReport(int port) {
    httplib::SSLClient client("localhost", port);
    client.enable_server_certificate_verification(false);
    auto reply = client.Get("/test/tls");
    // `ADD_FAILURE` records the failure and carries on; ASSERT macros need a function returning
    // void, and this one returns the report.
    if (!reply || reply->status != 200) {
        ADD_FAILURE() << "GET /test/tls failed";
        return nlohmann::json::object();
    }
    return nlohmann::json::parse(reply->body);
}

TEST(Https, TheTestAuthorityIsMadeWithAPrivateKey) {
    TestAuthority authority;

    ASSERT_EQ(authority.made().exitStatus, 0) << authority.made().output;
    const auto key = std::filesystem::path(authority.folder()) / "ca-key.pem";
    ASSERT_TRUE(std::filesystem::exists(key));
    // The mask keeps the nine rwx bits, and equality demands exactly 0600: a key also readable by
    // the group (0640) fails just as one the owner cannot write (0400).
    EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Https, ServesTheApiTheEchoAndTheUpdateToAClientThatTrustsTheAuthority) {
    TestAuthority authority;
    // The size given here is the one the downloaded body is compared with at the end.
    DevBackendProcess backend({"--tls-authority", authority.folder(), "--update-version", "1.0.4",
                               "--update-build", "8", "--update-size", "1000"});
    auto client = clientTrusting(authority, "127.0.0.1", backend.port());

    auto echo = client->Get("/ip");
    ASSERT_TRUE(echo) << httplib::to_string(echo.error());
    EXPECT_EQ(echo->body, "203.0.113.7");
    auto account = client->Post("/api/account", "{}", "application/json");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 201);
    auto latest = client->Get("/api/app/latest?platform=windows");
    ASSERT_TRUE(latest);
    // The download path comes from the answer, so the test follows the link a client would,
    // whatever the file is called.
    const auto apkPath = nlohmann::json::parse(latest->body).value("apkPath", "");
    auto file = client->Get(apkPath.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body.size(), 1000u);
    // The port is chosen at start, so the text looked for stops before it.
    EXPECT_TRUE(backend.waitForLine("listening on https://127.0.0.1:").has_value());
}

TEST(Https, TheFreePlanLinkKeepsTheScheme) {
    TestAuthority authority;
    DevBackendProcess backend({"--tls-authority", authority.folder()});
    auto client = clientTrusting(authority, "127.0.0.1", backend.port());
    auto account = client->Post("/api/account", "{}", "application/json");
    ASSERT_TRUE(account);
    const std::string token = nlohmann::json::parse(account->body).value("token", "");

    auto start = client->Post("/api/me/free-plan", {{"Authorization", "Bearer " + token}}, "",
                              "application/json");

    ASSERT_TRUE(start);
    ASSERT_EQ(start->status, 200) << start->body;
    EXPECT_EQ(nlohmann::json::parse(start->body).value("link", "").rfind("https://127.0.0.1:", 0),
              0u)
        << start->body;
}

// `fault` is the spelling `--tls-fault` takes, and the one /test/tls must report back.
struct SpoiledCase {
    std::string fault;
};

class SpoiledCertificateTest : public ::testing::TestWithParam<SpoiledCase> {};

TEST_P(SpoiledCertificateTest, IsRefusedByAClientThatTrustsTheAuthority) {
    TestAuthority authority;
    DevBackendProcess backend(
        {"--tls-authority", authority.folder(), "--tls-fault", GetParam().fault});
    auto client = clientTrusting(authority, "127.0.0.1", backend.port());

    auto echo = client->Get("/ip");

    // No reply at all is expected, and the error must be the verification one, so a refused
    // connection or a timeout does not pass for a refused certificate.
    ASSERT_FALSE(echo);
    EXPECT_EQ(echo.error(), httplib::Error::SSLServerVerification);
    const auto report = tlsReport(backend.port());
    EXPECT_EQ(report.value("fault", ""), GetParam().fault);
    EXPECT_EQ(report.value("scheme", ""), "https");
    // The refused client (which names the address as its server) tried once; the report's
    // own request came by name.
    EXPECT_EQ(report["handshakes"], nlohmann::json({{"127.0.0.1", 1}, {"localhost", 1}}))
        << report.dump();
}

INSTANTIATE_TEST_SUITE_P(Faults, SpoiledCertificateTest,
                         ::testing::Values(SpoiledCase{"wrong-host"}, SpoiledCase{"expired"},
                                           SpoiledCase{"self-signed"},
                                           SpoiledCase{"untrusted-authority"}),
                         [](const auto& row) {
                             // gtest allows no hyphens in parameter names, so "wrong-host" becomes
                             // "wronghost".
                             std::string name = row.param.fault;
                             std::erase(name, '-');
                             return name;
                         });

// `readIdentity` throws inside `makeServer`, so the process ends by itself. Port 0 lets the system
// pick a free one, which rules out a busy port as the cause.
TEST(Https, AnAuthorityThatCannotBeReadIsAFailureToStart) {
    auto run = runToCompletion(
        {"--listen", "127.0.0.1:0", "--tls-authority", "/nonexistent/zemora-authority"});

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("cannot serve HTTPS"), std::string::npos) << run.output;
}

TEST(Https, APlainServerSaysSo) {
    // Without `--tls-authority` there are no TLS settings, so a plain client can reach the route.
    DevBackendProcess backend;

    auto reply = backend.client().Get("/test/tls");

    ASSERT_TRUE(reply);
    EXPECT_EQ(nlohmann::json::parse(reply->body).value("scheme", ""), "http");
}

}  // namespace
}  // namespace zemora::devbackend::testing
