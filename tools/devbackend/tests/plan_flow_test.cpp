// Paying: prepaid codes and the free plan claimed through the bot link.

#include <algorithm>
#include <cctype>
#include <regex>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

class PlanFlow : public BackendTest {
protected:
    // The first unused code good for this many months.
    std::string prepaidCode(int months) {
        // The list is fetched anew on each call and leaves out redeemed codes, so calling again
        // after a redemption gives a different code.
        auto reply = get("/test/prepaid-codes");
        EXPECT_EQ(reply.status, 200);
        for (const auto& detail : reply.json["details"]) {
            if (detail["months"] == months) {
                return detail["code"];
            }
        }
        // Marks the test as failed without leaving the function, which must return a string. The
        // test then goes on with an empty code.
        ADD_FAILURE() << "no unused code for " << months << " months";
        return {};
    }

    // Returns the reply unchecked, since several tests expect a refusal.
    Reply redeem(const TestAccount& account, const std::string& code) {
        return post("/api/redeem", {{"code", code}}, auth(account.token));
    }

    // The claim link of POST /api/me/free-plan, as a path on the stand-in.
    std::string claimPath(const TestAccount& account) {
        // This endpoint takes no input besides the token, hence the empty body.
        auto reply = postRaw("/api/me/free-plan", "", auth(account.token));
        EXPECT_EQ(reply.status, 200) << reply.text;
        std::string link = reply.json.value("link", "");
        std::string origin = "http://127.0.0.1:" + std::to_string(backend.port());
        // rfind with position 0 matches only at the start, so this is a prefix test. The link has
        // to carry the port this backend was really given; cutting off the origin leaves a path
        // that get() can take.
        EXPECT_EQ(link.rfind(origin, 0), 0u) << link;
        return link.substr(origin.size());
    }
};

TEST_F(PlanFlow, SeededCodesArePrintedAndListed) {
    auto reply = get("/test/prepaid-codes");

    ASSERT_EQ(reply.status, 200);
    ASSERT_FALSE(reply.json["codes"].empty());
    for (const auto& code : reply.json["codes"]) {
        std::string text = code;
        // Four groups of four capitals or digits joined by hyphens, 19 characters in all.
        EXPECT_TRUE(std::regex_match(text, std::regex("([A-Z0-9]{4}-){3}[A-Z0-9]{4}"))) << text;
        EXPECT_TRUE(backend.waitForLine("prepaid code " + text).has_value());
    }
}

TEST_F(PlanFlow, RedeemedCodeActivatesTheSubscriptionForItsMonths) {
    auto account = createAccount();
    std::string code = prepaidCode(3);

    auto reply = redeem(account, code);

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["months"], 3);
    EXPECT_EQ(reply.json["me"]["status"], "ACTIVE");
    EXPECT_TRUE(reply.json["me"]["expireAt"].is_string());
    // The list holds unused codes, so a redeemed one must be gone from it.
    auto left = get("/test/prepaid-codes").json["codes"];
    EXPECT_EQ(std::find(left.begin(), left.end(), code), left.end());
}

TEST_F(PlanFlow, MonthsAddUpOnARunningSubscription) {
    auto account = createAccount();
    auto once = redeem(account, prepaidCode(1));
    // prepaidCode runs again after the first redemption and so finds a second code; the first
    // would answer 409.
    auto twice = redeem(account, prepaidCode(1));

    ASSERT_EQ(twice.status, 200);
    // Compared as text, which gives the order in time because the dates are written year first
    // with fixed widths.
    EXPECT_GT(twice.json["me"]["expireAt"].get<std::string>(),
              once.json["me"]["expireAt"].get<std::string>());
    // Two calendar months from now end 59 to 62 days later.
    advanceClock(86400LL * 58);
    // A single month lasts at most 31 days, so being active on day 58 shows that the second code
    // was added to the first and did not start over from today.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["status"], "ACTIVE");
    // 58 + 5 = 63 days, past the latest possible end of 62.
    advanceClock(86400LL * 5);
    EXPECT_EQ(get("/api/me", auth(account.token)).json["status"], "EXPIRED");
}

TEST_F(PlanFlow, CodeIsAcceptedWithoutHyphensAndInLowerCase) {
    auto account = createAccount();
    std::string code = prepaidCode(1);
    std::string typed;
    for (char c : code) {
        if (c != '-') {
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which a plain char can hold.
            typed.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }

    EXPECT_EQ(redeem(account, typed).status, 200);
}

struct RefusedRedeem {
    std::string name;
    std::string body;
    int status;
    std::string message;
};

class RefusedRedeemTest : public PlanFlow, public ::testing::WithParamInterface<RefusedRedeem> {};

TEST_P(RefusedRedeemTest, LeavesTheAccountUnpaid) {
    auto account = createAccount();

    // The body is sent raw so that the table can hold a wrong type and broken JSON.
    auto reply = postRaw("/api/redeem", GetParam().body, auth(account.token));

    EXPECT_EQ(reply.status, GetParam().status) << reply.text;
    EXPECT_EQ(reply.json.value("message", ""), GetParam().message);
    // A refusal must leave no trace: the account still has the status of one that has never paid.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["status"], "NONE");
}

// A missing, empty or numeric code gets the same answer as an unknown one. JSON that cannot be
// parsed has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Codes, RefusedRedeemTest,
    ::testing::Values(RefusedRedeem{"unknown", R"({"code":"AAAA-AAAA-AAAA-AAAA"})", 400,
                                    "invalid_code"},
                      RefusedRedeem{"empty", R"({"code":""})", 400, "invalid_code"},
                      RefusedRedeem{"missing", R"({})", 400, "invalid_code"},
                      RefusedRedeem{"notText", R"({"code":12})", 400, "invalid_code"},
                      RefusedRedeem{"malformed", R"({"code":)", 400, "malformed_json"}),
    [](const auto& row) { return row.param.name; });

TEST_F(PlanFlow, UsedCodeAnswers409ForEveryone) {
    auto first = createAccount();
    auto second = createAccount();
    std::string code = prepaidCode(1);
    ASSERT_EQ(redeem(first, code).status, 200);

    // The account that redeemed the code is refused as well, so a client repeating a successful
    // request must expect 409.
    auto again = redeem(first, code);
    auto other = redeem(second, code);

    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(other.json.value("message", ""), "code_already_used");
}

TEST_F(PlanFlow, DisabledAccountCannotRedeemAndKeepsTheCodeUnused) {
    auto account = createAccount();
    post("/test/account", {{"accountNumber", account.number}, {"disabled", true}});
    std::string code = prepaidCode(1);

    auto reply = redeem(account, code);

    EXPECT_EQ(reply.status, 403);
    // The code must still be listed as unused, which means the account is checked before the code
    // is marked as spent.
    auto codes = get("/test/prepaid-codes").json["codes"];
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end());
}

TEST_F(PlanFlow, OpeningTheBotLinkActivatesTheFreePlan) {
    auto account = createAccount();
    auto path = claimPath(account);
    // Asking for the link changes nothing yet; the plan starts when the link is opened.
    EXPECT_TRUE(get("/api/me", auth(account.token)).json["freePlan"].is_null());

    // Opened without a token, as a browser would do, so the claim in the link alone decides which
    // account gets the plan.
    auto page = get(path);

    EXPECT_EQ(page.status, 200);
    auto me = get("/api/me", auth(account.token)).json;
    ASSERT_TRUE(me["freePlan"].is_object()) << me;
    EXPECT_EQ(me["freePlan"]["active"], true);
    EXPECT_GT(me["freePlan"]["byteLimit"].get<long long>(), 0);
    EXPECT_EQ(me["freePlan"]["bytesUsed"], 0);
    EXPECT_TRUE(me["freePlan"]["periodEnd"].is_string());
    // The free plan is kept apart from the paid subscription, whose status stays NONE.
    EXPECT_EQ(me["status"], "NONE");
}

TEST_F(PlanFlow, ABotLinkWorksOnceAndNotAfterTenMinutes) {
    auto account = createAccount();
    auto used = claimPath(account);
    ASSERT_EQ(get(used).status, 200);
    auto other = createAccount();
    auto late = claimPath(other);

    // One second past the ten minutes a link lasts. The second link was never opened, so its 410
    // comes from age alone, and its account must remain without a plan.
    advanceClock(601);

    EXPECT_EQ(get(used).status, 410);
    EXPECT_EQ(get(late).status, 410);
    EXPECT_TRUE(get("/api/me", auth(other.token)).json["freePlan"].is_null());
    // A claim that was never issued gets the same answer as a used or expired one.
    EXPECT_EQ(get("/bot/start?claim=unknown").status, 410);
}

TEST_F(PlanFlow, FreePlanIsUnavailableWhilePaidOrWhileItsPeriodRuns) {
    auto paid = createAccount();
    makeEntitled(paid);
    auto claimed = createAccount();
    get(claimPath(claimed));
    auto exhausted = createAccount();
    // All 100 of 100 bytes are used, so the plan is inactive while its period still runs. Using up
    // the traffic must not open the way to a new claim.
    post("/test/account", {{"accountNumber", exhausted.number},
                           {"freePlan", {{"bytesUsed", 100}, {"byteLimit", 100}}}});
    auto disabled = createAccount();
    post("/test/account", {{"accountNumber", disabled.number}, {"disabled", true}});

    // Four different reasons, a paid subscription, a running plan, a used-up plan and a disabled
    // account, give one and the same answer, so a client cannot tell them apart by it.
    for (const auto& account : {paid, claimed, exhausted, disabled}) {
        auto reply = postRaw("/api/me/free-plan", "", auth(account.token));
        EXPECT_EQ(reply.status, 404) << reply.text;
        EXPECT_EQ(reply.json.value("message", ""), "free_plan_unavailable");
    }
    EXPECT_EQ(get("/api/me", auth(exhausted.token)).json["freePlan"]["active"], false);
}

TEST_F(PlanFlow, FreePlanCanBeRenewedOnceItsPeriodEnded) {
    auto account = createAccount();
    get(claimPath(account));

    advanceClock(86400LL * 31);
    // The ended plan is still reported as an object with active set to false, unlike the null of
    // an account that never had one.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["freePlan"]["active"], false);
    get(claimPath(account));

    // claimPath expects a 200 from the server, so the renewal is checked twice: the link is given
    // out again, and opening it makes the plan active.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["freePlan"]["active"], true);
}

}  // namespace
}  // namespace zemora::devbackend::testing
