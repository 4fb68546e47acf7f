// The /test/ controls, the IP echo, and how the stand-in copes with bad input.

#include <chrono>
#include <future>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

using TestControls = BackendTest;

TEST_F(TestControls, IpEchoAnswersTheDocumentationAddressAsPlainText) {
    auto reply = get("/ip");

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.text, "203.0.113.7");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: a charset parameter after the media type still passes.
    EXPECT_EQ(reply.header("Content-Type").rfind("text/plain", 0), 0u);
}

// An order is matched by method and path and is used up by one request. The first GET /api/me
// therefore gets the ordered 429, and the second, sent with the same token, gets the real 200.
TEST_F(TestControls, NextAnswerIsTheOrderedStatusHeadersAndJsonBody) {
    auto order = post("/test/next", {{"method", "GET"},
                                     {"path", "/api/me"},
                                     {"status", 429},
                                     {"headers", {{"Retry-After", "7"}}},
                                     {"body", {{"retryAfterSec", 7}}}});
    ASSERT_EQ(order.status, 200) << order.text;
    // Creating the account sends a POST to /api/account, which does not match the waiting order,
    // so the 429 is still there for the first GET below.
    auto account = createAccount();

    auto canned = get("/api/me", auth(account.token));
    auto normal = get("/api/me", auth(account.token));

    EXPECT_EQ(canned.status, 429);
    EXPECT_EQ(canned.header("Retry-After"), "7");
    EXPECT_EQ(canned.json, nlohmann::json({{"retryAfterSec", 7}}));
    EXPECT_EQ(canned.header("Content-Type"), "application/json");
    EXPECT_EQ(normal.status, 200);
}

// A string body goes out as it stands, without the quotes that JSON would put round it. An empty
// string and a missing body both give an empty answer, but the ordered status still applies to
// each.
TEST_F(TestControls, TextBodyIsSentRawAndAMissingBodySendsNothing) {
    post("/test/next", {{"method", "GET"}, {"path", "/ip"}, {"status", 200}, {"body", ""}});
    post("/test/next", {{"method", "POST"}, {"path", "/api/account"}, {"status", 429}});
    post("/test/next", {{"method", "GET"},
                        {"path", "/api/servers"},
                        {"status", 409},
                        {"body", "device_not_registered"}});

    auto emptyEcho = get("/ip");
    auto bodyless = post("/api/account", nlohmann::json::object());
    // No token is sent, which would normally give 401 here. Getting 409 shows that a queued order
    // is answered before the token is looked at.
    auto plain = get("/api/servers");

    EXPECT_EQ(emptyEcho.status, 200);
    EXPECT_EQ(emptyEcho.text, "");
    EXPECT_EQ(bodyless.status, 429);
    EXPECT_EQ(bodyless.text, "");
    EXPECT_EQ(plain.status, 409);
    EXPECT_EQ(plain.text, "device_not_registered");
    EXPECT_EQ(plain.header("Content-Type"), "text/plain");
}

TEST_F(TestControls, AnswersForOneEndpointComeOutInTheOrderTheyWereQueued) {
    // The method is written in lower case here while the requests below use GET, so matching has
    // to ignore case. The loop queues 503 and then 502, and the third GET finds the queue empty
    // and gets the normal 200.
    for (int status : {503, 502}) {
        auto order = post("/test/next", {{"method", "get"}, {"path", "/ip"}, {"status", status}});
        ASSERT_EQ(order.status, 200);
    }
    // Another endpoint's order neither consumes nor is consumed by these.
    post("/test/next", {{"method", "POST"}, {"path", "/ip"}, {"status", 418}});

    EXPECT_EQ(get("/ip").status, 503);
    EXPECT_EQ(get("/ip").status, 502);
    EXPECT_EQ(get("/ip").status, 200);
    // This order waited through three GETs of the same path, because the method is part of what
    // tells one queue from another.
    EXPECT_EQ(postRaw("/ip", "").status, 418);
}

TEST_F(TestControls, AQueryStringDoesNotHideThePath) {
    // The order names the bare path. The query string is left out of the comparison, so one order
    // catches the request whatever its parameters are.
    post("/test/next", {{"method", "GET"}, {"path", "/api/app/latest"}, {"status", 500}});

    EXPECT_EQ(get("/api/app/latest?platform=windows&arch=x86_64").status, 500);
}

// Status 0 is a special value: the request is held for delayMs and then gets its usual answer. It
// is accepted although other statuses below 100, such as 99, are refused.
TEST_F(TestControls, StatusZeroAnswersNormallyAfterTheDelay) {
    post("/test/next", {{"method", "GET"}, {"path", "/ip"}, {"status", 0}, {"delayMs", 300}});

    // Started after the order is queued, so only the delayed request is timed. The steady clock
    // does not jump when the system time is changed.
    auto started = std::chrono::steady_clock::now();
    auto slow = get("/ip");
    auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.text, "203.0.113.7");
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

// The slow request is held for 2000 ms while a second one is sent and timed. A second request that
// had to wait out the whole delay would miss the 1500 ms bound.
TEST_F(TestControls, ASlowAnswerDoesNotHoldUpOtherRequests) {
    post("/test/next", {{"method", "GET"}, {"path", "/ip"}, {"status", 503}, {"delayMs", 2000}});
    // The async policy is needed: with the default one the call may be put off until slow.get(),
    // and the polling below would then wait for a request nobody has sent.
    auto slow = std::async(std::launch::async, [this] { return get("/ip"); });
    // The slow request must be in the server before the quick one is sent.
    bool arrived = false;
    // A request enters the record on arrival and not when it is answered, so the slow one becomes
    // visible while it is still being held. The limit on polls turns a lost request into a failed
    // assertion instead of an endless loop.
    for (int poll = 0; poll < 10000 && !arrived; ++poll) {
        arrived = !get("/test/requests?path=/ip").json.empty();
    }
    // A failure returns from the test here. The destructor of a future made by std::async waits
    // for its thread, so the captured this stays valid until the slow request has ended.
    ASSERT_TRUE(arrived);

    auto started = std::chrono::steady_clock::now();
    auto quick = get("/api/servers");
    auto quickTook = std::chrono::steady_clock::now() - started;

    // Without a token the list is refused, which is enough here: the test is about when the answer
    // comes, not what it holds.
    EXPECT_EQ(quick.status, 401);
    EXPECT_LT(quickTook, std::chrono::milliseconds(1500));
    EXPECT_EQ(slow.get().status, 503);
}

// The body is kept as text and not as a JSON value, so that a row can also hold something that
// does not parse. The name becomes the end of the test's name, so it must be unique and use only
// letters, digits or underscores.
struct BadOrder {
    std::string name;
    std::string body;
};

class BadOrderTest : public BackendTest, public ::testing::WithParamInterface<BadOrder> {};

TEST_P(BadOrderTest, IsRefusedAndQueuesNothing) {
    auto reply = postRaw("/test/next", GetParam().body);

    EXPECT_EQ(reply.status, 400) << reply.text;
    // The complete orders in the table aim at GET /ip, so one that was queued in spite of the 400
    // would show here as its own status instead of 200.
    EXPECT_EQ(get("/ip").status, 200);
}

// Each row spoils one thing in an otherwise usable order. 99 and 600 lie just outside the HTTP
// status classes 1xx to 5xx, and "500" in quotes checks that text is not converted to a number.
INSTANTIATE_TEST_SUITE_P(
    Orders, BadOrderTest,
    ::testing::Values(
        BadOrder{"noMethod", R"({"path":"/ip","status":500})"},
        BadOrder{"noPath", R"({"method":"GET","status":500})"},
        BadOrder{"relativePath", R"({"method":"GET","path":"ip","status":500})"},
        BadOrder{"noStatus", R"({"method":"GET","path":"/ip"})"},
        BadOrder{"statusTooLow", R"({"method":"GET","path":"/ip","status":99})"},
        BadOrder{"statusTooHigh", R"({"method":"GET","path":"/ip","status":600})"},
        BadOrder{"statusText", R"({"method":"GET","path":"/ip","status":"500"})"},
        BadOrder{"headersList", R"({"method":"GET","path":"/ip","status":500,"headers":["a"]})"},
        BadOrder{"headerNumber", R"({"method":"GET","path":"/ip","status":500,"headers":{"a":1}})"},
        BadOrder{"negativeDelay", R"({"method":"GET","path":"/ip","status":500,"delayMs":-1})"},
        BadOrder{"hugeDelay", R"({"method":"GET","path":"/ip","status":500,"delayMs":600000})"},
        BadOrder{"malformed", R"({"method":"GET",)"}),
    [](const auto& row) { return row.param.name; });

TEST_F(TestControls, RequestsAreRecordedWithQueryHeadersAndBody) {
    // This sends the first recorded request, the POST to /api/account that is checked as entry 0
    // below.
    auto account = createAccount();
    post("/api/devices", {{"deviceId", deviceId(1)}}, auth(account.token, deviceId(1)));
    get("/api/subscription?location=de-fra&adblock=1", auth(account.token, deviceId(1)));
    get("/test/otp?email=a@example.com");

    auto all = get("/test/requests");
    auto subscriptions = get("/test/requests?path=/api/subscription");

    ASSERT_EQ(all.status, 200);
    // The three are the account, the device and the subscription; the otp lookup and the reading
    // of the record itself leave no trace. The size has to be asserted before the entries are
    // indexed.
    ASSERT_EQ(all.json.size(), 3u) << all.json << " (the controls are not recorded)";
    EXPECT_EQ(all.json[0]["method"], "POST");
    EXPECT_EQ(all.json[0]["path"], "/api/account");
    EXPECT_EQ(all.json[0]["body"], nlohmann::json::object());
    const auto& registration = all.json[1];
    EXPECT_EQ(registration["body"], nlohmann::json({{"deviceId", deviceId(1)}}));
    // Header names are looked up in lower case, so the record must store them that way whatever
    // case the client used.
    EXPECT_EQ(registration["headers"]["authorization"], "Bearer " + account.token);
    EXPECT_EQ(registration["headers"]["x-device-id"], deviceId(1));
    ASSERT_EQ(subscriptions.json.size(), 1u);
    // Query values stay text: adblock is "1" here and not the number 1.
    EXPECT_EQ(subscriptions.json[0]["query"],
              nlohmann::json({{"location", "de-fra"}, {"adblock", "1"}}));
    // A request without a body is recorded as null, which keeps it apart from one that sent an
    // empty object, as entry 0 did.
    EXPECT_TRUE(subscriptions.json[0]["body"].is_null());
}

TEST_F(TestControls, RecordKeepsOnlyTheLatest200) {
    // 210 requests carry n from 0 to 209. With room for 200, the oldest ten are dropped, so the
    // first entry left has n = 10 and the last has n = 209.
    for (int i = 0; i < 210; ++i) {
        get("/ip?n=" + std::to_string(i));
    }

    auto recorded = get("/test/requests").json;

    ASSERT_EQ(recorded.size(), 200u);
    EXPECT_EQ(recorded[0]["query"]["n"], "10");
    EXPECT_EQ(recorded[199]["query"]["n"], "209");
}

TEST_F(TestControls, ResetForgetsAccountsQueuesRecordsAndCodes) {
    auto account = createAccount();
    auto codesBefore = get("/test/prepaid-codes").json["codes"];
    post("/test/next", {{"method", "GET"}, {"path", "/ip"}, {"status", 500}});
    advanceClock(86400);

    auto reset = post("/test/reset", nlohmann::json::object());

    ASSERT_EQ(reset.status, 200);
    EXPECT_EQ(get("/api/me", auth(account.token)).status, 401);
    // This count must be read before the GET /ip below, which would add a second entry.
    EXPECT_EQ(get("/test/requests").json.size(), 1u) << "only the /api/me just made";
    // The order for a 500 was queued before the reset and never used, so a 200 shows that the
    // queue was emptied.
    EXPECT_EQ(get("/ip").status, 200);
    auto codesAfter = get("/test/prepaid-codes").json["codes"];
    // A reset issues as many codes as before but with new values, and they must also appear in the
    // server's output, where the last check waits for the first of them.
    EXPECT_EQ(codesAfter.size(), codesBefore.size());
    EXPECT_NE(codesAfter, codesBefore);
    EXPECT_TRUE(
        backend.waitForLine("prepaid code " + codesAfter[0].get<std::string>()).has_value());
}

TEST_F(TestControls, ClockControlRefusesGoingBack) {
    // The first order fails on its range and the second on its type, since seconds given as text
    // are not converted.
    EXPECT_EQ(post("/test/clock", {{"advanceSec", -1}}).status, 400);
    EXPECT_EQ(post("/test/clock", {{"advanceSec", "60"}}).status, 400);
}

TEST_F(TestControls, AccountControlAnswers404ForAnUnknownNumberAnd400ForBadFields) {
    auto account = createAccount();

    EXPECT_EQ(post("/test/account", {{"accountNumber", "1111222233334444"}}).status, 404);
    EXPECT_EQ(
        post("/test/account", {{"accountNumber", account.number}, {"disabled", "yes"}}).status,
        400);
    EXPECT_EQ(post("/test/account", {{"accountNumber", account.number}, {"freePlan", 3}}).status,
              400);
    // The refused orders must leave the account as it was: it can still be read with its token,
    // and the bad freePlan has not given it a plan.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["status"], "NONE");
}

TEST_F(TestControls, UnknownPathsAnswer404AsJson) {
    auto reply = get("/api/nothing-here");

    EXPECT_EQ(reply.status, 404);
    // The default "" makes a missing message fail the comparison instead of throwing.
    EXPECT_EQ(reply.json.value("message", ""), "not_found");
}

// Every endpoint that reads a JSON body, given bodies that are not JSON objects.
class MalformedBodyTest
    : public BackendTest,
      public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {};

// The token is sent even to endpoints that may not need one, so that a 401 cannot hide how the
// body is handled. The GET afterwards shows that the server still answers.
TEST_P(MalformedBodyTest, Answers400AndTheServerCarriesOn) {
    const auto& [path, body] = GetParam();
    auto account = createAccount();

    auto reply = postRaw(path, body, auth(account.token));

    EXPECT_EQ(reply.status, 400) << path << " with " << body << ": " << reply.text;
    EXPECT_EQ(get("/ip").status, 200);
}

// Combine pairs 12 paths with 5 bodies, which gives 60 tests. "{" and "nul" do not parse, the list
// and the string parse but are not objects, and the byte 0xff can never occur in valid UTF-8, so
// the last body fails although its structure is right.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MalformedBodyTest,
    ::testing::Combine(::testing::Values("/api/account", "/api/auth/account", "/api/account/email",
                                         "/api/account/email/verify", "/api/recovery/email",
                                         "/api/recovery/verify", "/api/devices", "/api/redeem",
                                         "/test/next", "/test/publish-update", "/test/clock",
                                         "/test/account"),
                       ::testing::Values("{", "[1,2]", "\"text\"", "nul", "{\"a\":\"\xff\"}")));

}  // namespace
}  // namespace zemora::devbackend::testing
