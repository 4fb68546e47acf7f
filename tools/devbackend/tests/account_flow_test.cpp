// Accounts: creation, the status, log-in by number, deletion, and the bearer token rules of
// every authenticated endpoint.

#include <regex>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

using AccountFlow = BackendTest;

// The number must be 16 digits with no leading zero. The request names no device, which is why
// thisDeviceRegistered is null and not false.
TEST_F(AccountFlow, CreatedAccountHasANumberATokenAndAnEmptyStatus) {
    auto reply = post("/api/account", nlohmann::json::object());

    ASSERT_EQ(reply.status, 201) << reply.text;
    EXPECT_TRUE(std::regex_match(reply.json["accountNumber"].get<std::string>(),
                                 std::regex("[1-9][0-9]{15}")));
    EXPECT_FALSE(reply.json["token"].get<std::string>().empty());
    const auto& me = reply.json["me"];
    EXPECT_EQ(me["status"], "NONE");
    EXPECT_TRUE(me["expireAt"].is_null());
    EXPECT_EQ(me["hasRecoveryEmail"], false);
    // Compares the whole object, so a field added to "devices" fails here as well.
    EXPECT_EQ(me["devices"],
              nlohmann::json({{"count", 0}, {"limit", 5}, {"thisDeviceRegistered", nullptr}}));
    EXPECT_TRUE(me["freePlan"].is_null());
}

TEST_F(AccountFlow, EveryAccountGetsItsOwnNumberAndToken) {
    auto first = createAccount();
    auto second = createAccount();

    EXPECT_NE(first.number, second.number);
    EXPECT_NE(first.token, second.token);
}

// A number such as 1234567812345678 is expected in the log as "1234 5678 1234 5678", though the
// API itself takes it without spaces.
TEST_F(AccountFlow, NewAccountIsPrintedToTheLogInGroupsOfFour) {
    auto account = createAccount();
    std::string grouped = account.number.substr(0, 4) + " " + account.number.substr(4, 4) + " " +
                          account.number.substr(8, 4) + " " + account.number.substr(12, 4);

    EXPECT_TRUE(backend.waitForLine("account created: " + grouped).has_value());
}

// The field has three states: true for the registered device, false for another one, null when the
// request carries no device id.
TEST_F(AccountFlow, MeAnswersTheCallersAccountAndWhetherThisDeviceIsRegistered) {
    auto account = createAccountWithDevice(deviceId(1));

    auto withDevice = get("/api/me", auth(account.token, deviceId(1)));
    auto otherDevice = get("/api/me", auth(account.token, deviceId(2)));
    auto noDevice = get("/api/me", auth(account.token));

    ASSERT_EQ(withDevice.status, 200);
    EXPECT_EQ(withDevice.json["devices"]["count"], 1);
    EXPECT_EQ(withDevice.json["devices"]["thisDeviceRegistered"], true);
    EXPECT_EQ(otherDevice.json["devices"]["thisDeviceRegistered"], false);
    EXPECT_TRUE(noDevice.json["devices"]["thisDeviceRegistered"].is_null());
}

TEST_F(AccountFlow, LoginByNumberGivesANewWorkingToken) {
    auto account = createAccount();

    auto login = post("/api/auth/account", {{"accountNumber", account.number}});

    ASSERT_EQ(login.status, 200) << login.text;
    std::string token = login.json["token"];
    EXPECT_NE(token, account.token);
    EXPECT_EQ(login.json["me"]["status"], "NONE");
    EXPECT_EQ(get("/api/me", auth(token)).status, 200);
    // The earlier session stays valid: logging in elsewhere signs nobody out.
    EXPECT_EQ(get("/api/me", auth(account.token)).status, 200);
}

// One refused log-in. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must be unique in the list.
struct RejectedLogin {
    std::string name;
    std::string body;
};

class RejectedLoginTest : public BackendTest,
                          public ::testing::WithParamInterface<RejectedLogin> {};

TEST_P(RejectedLoginTest, AnswersInvalidAccountNumber) {
    // With an account present, a refusal cannot come merely from the backend having none.
    createAccount();

    // Sent as raw text so that each row fixes the exact body, including a number where a string
    // belongs.
    auto reply = postRaw("/api/auth/account", GetParam().body);

    EXPECT_EQ(reply.status, 400) << reply.text;
    EXPECT_EQ(reply.json.value("message", ""), "invalid_account_number");
}

// "unknown" has the right form but belongs to no account, while "short" has 15 digits. "grouped"
// shows that the spaced form seen in the log is not accepted. The other rows cover wrong
// characters, an empty string, a wrong JSON type and a missing field; the answer must be the same
// for all of them.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RejectedLoginTest,
    ::testing::Values(RejectedLogin{"unknown", R"({"accountNumber":"1234567812345678"})"},
                      RejectedLogin{"grouped", R"({"accountNumber":"1234 5678 1234 5678"})"},
                      RejectedLogin{"short", R"({"accountNumber":"123456781234567"})"},
                      RejectedLogin{"letters", R"({"accountNumber":"12345678abcdefgh"})"},
                      RejectedLogin{"empty", R"({"accountNumber":""})"},
                      RejectedLogin{"notText", R"({"accountNumber":1234567812345678})"},
                      RejectedLogin{"missing", R"({})"}),
    [](const auto& row) { return row.param.name; });

// The token of a deleted account gets 404, unlike an unknown or revoked one, which gets 401. Its
// number is refused with 400, just as a number that never existed.
TEST_F(AccountFlow, DeletedAccountsTokensAnswer404AndItsNumberNoLongerLogsIn) {
    auto account = createAccount();

    auto deleted = del("/api/account", auth(account.token));

    EXPECT_EQ(deleted.status, 200) << deleted.text;
    EXPECT_EQ(get("/api/me", auth(account.token)).status, 404);
    EXPECT_EQ(post("/api/auth/account", {{"accountNumber", account.number}}).status, 400);
}

// Revoking ends the sessions but leaves the account, so the old token gets 401, not the 404 of a
// deleted account, and logging in again works.
TEST_F(AccountFlow, RevokedTokensAnswer401ButTheNumberStillLogsIn) {
    auto account = createAccount();

    auto revoked =
        post("/test/account", {{"accountNumber", account.number}, {"revokeTokens", true}});

    ASSERT_EQ(revoked.status, 200) << revoked.text;
    EXPECT_EQ(get("/api/me", auth(account.token)).status, 401);
    EXPECT_EQ(post("/api/auth/account", {{"accountNumber", account.number}}).status, 200);
}

TEST_F(AccountFlow, StatusFollowsTheSubscriptionEndAndTheDisabledFlag) {
    auto account = createAccount();
    // Asks the backend afresh on each call, so every check below sees the effect of the step
    // before it.
    auto status = [&] { return get("/api/me", auth(account.token)).json["status"]; };

    post("/test/account", {{"accountNumber", account.number}, {"expireInSec", 3600}});
    EXPECT_EQ(status(), "ACTIVE");
    // One second past the 3600 granted above. The backend's clock is moved, so the test does not
    // wait.
    advanceClock(3601);
    EXPECT_EQ(status(), "EXPIRED");
    // The subscription has already run out here, so this also shows that DISABLED takes precedence
    // over EXPIRED.
    post("/test/account", {{"accountNumber", account.number}, {"disabled", true}});
    EXPECT_EQ(status(), "DISABLED");
}

// Every endpoint that needs a session, with a body it would otherwise accept.
struct AuthenticatedEndpoint {
    std::string name;
    std::string method;
    std::string path;
    std::string body;
};

// The bodies are well formed so that a refusal comes from the token and not from the input. Ids
// such as "d" and "x" need not exist, since the token is checked first. A new endpoint that needs
// a session is covered by these rules only once it has a row here.
const AuthenticatedEndpoint kAuthenticatedEndpoints[] = {
    {"me", "GET", "/api/me", ""},
    {"deleteAccount", "DELETE", "/api/account", ""},
    {"linkEmailStart", "POST", "/api/account/email", R"({"email":"a@example.com"})"},
    {"linkEmailVerify", "POST", "/api/account/email/verify",
     R"({"requestId":"x","code":"123456","accountNumber":null})"},
    {"unlinkEmail", "DELETE", "/api/account/email", ""},
    {"servers", "GET", "/api/servers", ""},
    {"subscription", "GET", "/api/subscription", ""},
    {"registerDevice", "POST", "/api/devices", R"({"deviceId":"d"})"},
    {"listDevices", "GET", "/api/devices", ""},
    {"revokeDevice", "DELETE", "/api/devices/d", ""},
    {"redeem", "POST", "/api/redeem", R"({"code":"AAAA-BBBB-CCCC-DDDD"})"},
    {"startFreePlan", "POST", "/api/me/free-plan", ""},
};

class TokenRulesTest : public BackendTest,
                       public ::testing::WithParamInterface<AuthenticatedEndpoint> {};

// The four cases are no header at all, another scheme, "Bearer " with nothing after it, and a
// token that was never issued. They must look alike to the client.
TEST_P(TokenRulesTest, MissingMalformedOrUnknownTokenAnswers401) {
    const auto& endpoint = GetParam();
    createAccount();
    const httplib::Headers cases[] = {
        {},
        {{"Authorization", "Basic dXNlcjpwYXNz"}},
        {{"Authorization", "Bearer "}},
        {{"Authorization", "Bearer not-a-token"}},
    };
    for (const auto& headers : cases) {
        // EXPECT lets the remaining cases run after a failure, and the message names the endpoint.
        auto reply = send(endpoint.method, endpoint.path, endpoint.body, headers);
        EXPECT_EQ(reply.status, 401) << endpoint.method << " " << endpoint.path;
    }
}

TEST_P(TokenRulesTest, TokenOfADeletedAccountAnswers404) {
    const auto& endpoint = GetParam();
    auto account = createAccount();
    // ASSERT, because the 404 below means nothing if the account is still there.
    ASSERT_EQ(del("/api/account", auth(account.token)).status, 200);

    // For the "deleteAccount" row this is a second deletion, which must also give 404.
    auto reply = send(endpoint.method, endpoint.path, endpoint.body, auth(account.token));

    EXPECT_EQ(reply.status, 404) << endpoint.method << " " << endpoint.path;
}

// Each row runs both tests above, so the 12 endpoints give 24 tests, named after the row.
INSTANTIATE_TEST_SUITE_P(Endpoints, TokenRulesTest, ::testing::ValuesIn(kAuthenticatedEndpoints),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace zemora::devbackend::testing
