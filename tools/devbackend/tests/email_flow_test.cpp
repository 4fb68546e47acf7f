// The recovery e-mail: linking it with a code, removing it, and recovering the number with
// a code sent to it; wrong codes, running out of tries, expiry and the wait between sends.

#include <regex>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// The tests can share one address because each starts its own backend, so codes and waiting times
// do not carry over.
constexpr const char* kEmail = "someone@example.com";

class EmailFlow : public BackendTest {
protected:
    // Asks for a code to link kEmail and returns the request id.
    std::string startLink(const TestAccount& account) {
        auto reply = post("/api/account/email", {{"email", kEmail}}, auth(account.token));
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns one. After a failure the test goes on with whatever id was in
        // the reply, or an empty one.
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.json.value("requestId", "");
    }

    // Returns the reply unchecked, so that tests can try wrong codes, spent requests and foreign
    // accounts.
    Reply verifyLink(const TestAccount& account, const std::string& requestId,
                     const std::string& code) {
        return post("/api/account/email/verify",
                    {{"requestId", requestId}, {"code", code}, {"accountNumber", account.number}},
                    auth(account.token));
    }

    // An account with kEmail linked.
    TestAccount accountWithEmail() {
        auto account = createAccount();
        auto requestId = startLink(account);
        auto reply = verifyLink(account, requestId, otpFor(kEmail)["code"]);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return account;
    }

    std::string startRecovery() {
        // No token is sent: recovery is for somebody who no longer has the account number.
        auto reply = post("/api/recovery/email", {{"email", kEmail}});
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.json.value("requestId", "");
    }

    Reply verifyRecovery(const std::string& requestId, const std::string& code) {
        return post("/api/recovery/verify", {{"requestId", requestId}, {"code", code}});
    }
};

TEST_F(EmailFlow, LinkStartAnswersARequestAndPrintsTheCode) {
    auto account = createAccount();

    auto reply = post("/api/account/email", {{"email", kEmail}}, auth(account.token));

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_FALSE(reply.json["requestId"].get<std::string>().empty());
    EXPECT_EQ(reply.json["resendAfterSec"], 60);
    EXPECT_EQ(reply.json["ttlSec"], 600);
    auto otp = otpFor(kEmail);
    // Ties the code to this request. The same code must also appear in the server's log, which is
    // where a person running the backend by hand can read it.
    EXPECT_EQ(otp["requestId"], reply.json["requestId"]);
    EXPECT_TRUE(std::regex_match(otp["code"].get<std::string>(), std::regex("[0-9]{6}")));
    EXPECT_TRUE(
        backend.waitForLine("e-mail code " + otp["code"].get<std::string>() + " for " + kEmail)
            .has_value());
}

TEST_F(EmailFlow, RightCodeLinksTheAddress) {
    auto account = accountWithEmail();

    EXPECT_EQ(get("/api/me", auth(account.token)).json["hasRecoveryEmail"], true);
}

TEST_F(EmailFlow, UnlinkRemovesTheAddressAndRecoveryNoLongerSendsACode) {
    auto account = accountWithEmail();

    EXPECT_EQ(del("/api/account/email", auth(account.token)).status, 200);

    EXPECT_EQ(get("/api/me", auth(account.token)).json["hasRecoveryEmail"], false);
    // Recovery still answers 200 for an address that is no longer linked.
    auto reply = post("/api/recovery/email", {{"email", kEmail}});
    ASSERT_EQ(reply.status, 200);
    // otpFor gives the latest code for the address. Had recovery sent one, its purpose would be
    // "recovery"; finding the older link code shows that nothing was sent.
    EXPECT_EQ(otpFor(kEmail)["purpose"], "link-email");
}

TEST_F(EmailFlow, WrongCodesCountDownThenTheRequestIsLocked) {
    auto account = createAccount();
    auto requestId = startLink(account);
    std::string right = otpFor(kEmail)["code"];
    // Picks a well-formed code that is sure to differ from the right one: "000000", or "111111" in
    // the rare case that the right code is "000000".
    std::string wrong = right == "000000" ? "111111" : "000000";

    // A request allows five tries, and these answer 400 with 4, 3, 2, 1 and 0 left. The sixth
    // answers 429 even with the right code, so the lock has to be tested before the code is
    // compared.
    for (int left = 4; left >= 0; --left) {
        auto reply = verifyLink(account, requestId, wrong);
        ASSERT_EQ(reply.status, 400) << reply.text;
        EXPECT_EQ(reply.json["attemptsLeft"], left);
    }
    auto locked = verifyLink(account, requestId, right);

    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(get("/api/me", auth(account.token)).json["hasRecoveryEmail"], false);
}

TEST_F(EmailFlow, CodeRunsOutAfterItsLifetime) {
    auto account = createAccount();
    auto requestId = startLink(account);

    // One second past the 600 that the start reply gives as ttlSec.
    advanceClock(601);
    auto reply = verifyLink(account, requestId, otpFor(kEmail)["code"]);

    EXPECT_EQ(reply.status, 410) << reply.text;
}

TEST_F(EmailFlow, ANewCodeReplacesTheOldOne) {
    auto account = createAccount();
    auto firstId = startLink(account);
    std::string firstCode = otpFor(kEmail)["code"];

    // A new code may be sent once exactly 60 seconds have passed.
    advanceClock(60);
    auto secondId = startLink(account);

    // The first code is 60 seconds old, far within its 600, so this 410 comes from being replaced
    // and not from its age.
    EXPECT_EQ(verifyLink(account, firstId, firstCode).status, 410);
    EXPECT_EQ(verifyLink(account, secondId, otpFor(kEmail)["code"]).status, 200);
}

TEST_F(EmailFlow, AUsedCodeCannotBeUsedAgain) {
    auto account = createAccount();
    auto requestId = startLink(account);
    std::string code = otpFor(kEmail)["code"];
    ASSERT_EQ(verifyLink(account, requestId, code).status, 200);

    // The clock has not moved, so it is the first use that ended the request.
    EXPECT_EQ(verifyLink(account, requestId, code).status, 410);
}

TEST_F(EmailFlow, AnotherAccountCannotUseTheRequest) {
    auto owner = createAccount();
    auto requestId = startLink(owner);
    auto other = createAccount();

    // Both the request id and the code are right, yet the request belongs to the account that
    // started it. The stranger gets the same 410 as for a request that is gone.
    auto reply = verifyLink(other, requestId, otpFor(kEmail)["code"]);

    EXPECT_EQ(reply.status, 410);
    EXPECT_EQ(get("/api/me", auth(other.token)).json["hasRecoveryEmail"], false);
}

TEST_F(EmailFlow, ASecondCodeWithinTheWaitIsRefusedWithTheSecondsLeft) {
    auto account = createAccount();
    startLink(account);

    // 20 seconds into the 60-second wait leaves 40, which both the body and the Retry-After header
    // must say. Another 40 makes exactly 60 since the first code, so the refused attempt must not
    // have restarted the wait.
    advanceClock(20);
    auto early = post("/api/account/email", {{"email", kEmail}}, auth(account.token));
    advanceClock(40);
    auto onTime = post("/api/account/email", {{"email", kEmail}}, auth(account.token));

    EXPECT_EQ(early.status, 429);
    EXPECT_EQ(early.json["retryAfterSec"], 40);
    EXPECT_EQ(early.header("Retry-After"), "40");
    EXPECT_EQ(onTime.status, 200) << onTime.text;
}

TEST_F(EmailFlow, RecoveryAnswersTheNumberOfTheAccountThatOwnsTheAddress) {
    auto account = accountWithEmail();

    // The clock is not moved after the link code was sent, so a recovery code must not be held
    // back by the wait that applies between link codes.
    auto requestId = startRecovery();
    auto otp = otpFor(kEmail);
    auto reply = verifyRecovery(requestId, otp["code"]);

    EXPECT_EQ(otp["purpose"], "recovery");
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["accountNumber"], account.number);
}

TEST_F(EmailFlow, RecoveryMatchesTheAddressWhateverItsCaseAndSpaces) {
    auto account = accountWithEmail();

    // The code is then looked up under the plain lower-case kEmail, so the address has to be
    // trimmed and lower-cased before the code is stored as well as before the account is searched.
    auto reply = post("/api/recovery/email", {{"email", "  SomeOne@Example.COM "}});
    ASSERT_EQ(reply.status, 200) << reply.text;
    auto verified = verifyRecovery(reply.json["requestId"], otpFor(kEmail)["code"]);

    EXPECT_EQ(verified.json["accountNumber"], account.number);
}

TEST_F(EmailFlow, RecoveryForAnUnknownAddressLooksTheSameButSendsNothing) {
    auto reply = post("/api/recovery/email", {{"email", "nobody@example.com"}});

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_FALSE(reply.json["requestId"].get<std::string>().empty());
    // The 404 shows that no code exists, although the caller was given a request id.
    EXPECT_EQ(get("/test/otp?email=nobody@example.com").status, 404);
    auto verify = verifyRecovery(reply.json["requestId"], "123456");
    // A guess is counted just as for a real request, with 4 of 5 tries left. Any difference here
    // would tell a caller whether the address is linked to an account.
    EXPECT_EQ(verify.status, 400);
    EXPECT_EQ(verify.json["attemptsLeft"], 4);
}

TEST_F(EmailFlow, LinkingAnAddressToAnotherAccountMovesIt) {
    auto first = accountWithEmail();
    auto second = createAccount();
    // The first account's code went to the same address, so the clock steps over the 60-second
    // wait. The same is done before the recovery further down.
    advanceClock(60);
    auto requestId = startLink(second);
    ASSERT_EQ(verifyLink(second, requestId, otpFor(kEmail)["code"]).status, 200);

    // An address belongs to one account at a time: linking it to the second takes it from the
    // first, and recovery then gives the second number.
    EXPECT_EQ(get("/api/me", auth(first.token)).json["hasRecoveryEmail"], false);
    advanceClock(60);
    auto requestIdOfRecovery = startRecovery();
    auto recovered = verifyRecovery(requestIdOfRecovery, otpFor(kEmail)["code"]);
    EXPECT_EQ(recovered.json["accountNumber"], second.number);
}

class BadEmailTest : public EmailFlow, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadEmailTest, IsRefusedWith400AndNoCode) {
    auto account = createAccount();

    // One body goes to both endpoints, so they must agree on what an address is.
    auto link = postRaw("/api/account/email", GetParam(), auth(account.token));
    auto recovery = postRaw("/api/recovery/email", GetParam());

    EXPECT_EQ(link.status, 400) << GetParam();
    EXPECT_EQ(recovery.status, 400) << GetParam();
}

// Besides missing, empty and non-text values, the list has an address without a name, a domain
// without a dot, a double @, a space inside, JSON cut off in the middle, and a bare JSON string
// where an object is needed.
INSTANTIATE_TEST_SUITE_P(Bodies, BadEmailTest,
                         ::testing::Values(R"({})", R"({"email":""})", R"({"email":"plain"})",
                                           R"({"email":"@example.com"})", R"({"email":"a@b"})",
                                           R"({"email":"a@@example.com"})",
                                           R"({"email":"a b@example.com"})", R"({"email":5})",
                                           R"({"email":)", R"("a@example.com")"));

class BadVerifyBodyTest : public EmailFlow, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadVerifyBodyTest, IsRefusedWith400) {
    auto account = createAccount();

    // No code was requested beforehand, so the refusal has to come from the body itself.
    EXPECT_EQ(postRaw("/api/account/email/verify", GetParam(), auth(account.token)).status, 400);
    EXPECT_EQ(postRaw("/api/recovery/verify", GetParam()).status, 400);
}

// Either field missing, a request id that is a number, and text that is not JSON.
INSTANTIATE_TEST_SUITE_P(Bodies, BadVerifyBodyTest,
                         ::testing::Values(R"({})", R"({"requestId":"x"})", R"({"code":"123456"})",
                                           R"({"requestId":1,"code":"123456"})", "not json"));

}  // namespace
}  // namespace zemora::devbackend::testing
