// The server list and the subscription answer (the tunnel configuration).

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// Starts each test from an account that has one registered device and is entitled to the tunnel,
// then reads the JSON that the server gives it. The usual path is subscription(), which sends the
// account's token and device id, followed by proxy() or blocksAds(), which pick out the parts that
// depend on the location and on ad blocking. Tests that need an unpaid or free account create a
// second one with another device id, and the one for a disabled account changes the account made
// here.
class TunnelFlow : public BackendTest {
protected:
    void SetUp() override {
        account = createAccountWithDevice(deviceId(1));
        makeEntitled(account);
    }

    // The query is appended as it is, so it must be empty or bring its own question mark.
    Reply subscription(const std::string& query) {
        return get("/api/subscription" + query, auth(account.token, deviceId(1)));
    }

    // The "proxy" outbound: the first one, tagged with the location id.
    static const nlohmann::json& proxy(const Reply& reply) { return reply.json["outbounds"][0]; }

    // Both conditions are needed: a rule that blocks without naming a rule_set blocks something
    // other than ads and must not count. A rule with no outbound yields "" and is passed over.
    static bool blocksAds(const Reply& reply) {
        for (const auto& rule : reply.json["route"]["rules"]) {
            if (rule.value("outbound", "") == "block" && rule.contains("rule_set")) {
                return true;
            }
        }
        return false;
    }

    // Read again at every subscription() call, so a test that resets the server can put a new
    // account here and carry on.
    TestAccount account;
};

TEST_F(TunnelFlow, ServersListLocationsWithTheirFields) {
    auto reply = get("/api/servers", auth(account.token, deviceId(1)));

    ASSERT_EQ(reply.status, 200) << reply.text;
    const auto& servers = reply.json["servers"];
    ASSERT_GE(servers.size(), 3u);
    // A set drops duplicates, so it ends up as large as the list only if no id occurs twice.
    std::set<std::string> ids;
    for (const auto& server : servers) {
        ids.insert(server["id"].get<std::string>());
        // regex_match has to cover the whole string, so exactly two capital letters pass, while
        // "nl" or "NLD" would not.
        EXPECT_TRUE(std::regex_match(server["country"].get<std::string>(), std::regex("[A-Z]{2}")));
        EXPECT_FALSE(server["city"].get<std::string>().empty());
        EXPECT_FALSE(server["protocols"].empty());
    }
    EXPECT_EQ(ids.size(), servers.size()) << "ids must be unique";
}

// Takes the ids from the server's own list, so a location added there is tested without a change
// here. Each one must give a configuration whose first outbound and final route both carry its id.
TEST_F(TunnelFlow, EveryListedLocationGivesAConfigurationForItsNode) {
    auto servers = get("/api/servers", auth(account.token, deviceId(1))).json["servers"];
    std::set<std::string> hosts;
    for (const auto& server : servers) {
        std::string id = server["id"];

        auto reply = subscription("?location=" + id);

        ASSERT_EQ(reply.status, 200) << id << ": " << reply.text;
        EXPECT_EQ(proxy(reply)["tag"], id);
        // The final route refers to an outbound by its tag, so it must repeat the tag checked
        // above or it would not point at the chosen location.
        EXPECT_EQ(reply.json["route"]["final"], id);
        hosts.insert(proxy(reply)["server"].get<std::string>());
    }
    // Hosts are collected in a set, so two locations that share a node would make it smaller than
    // the list.
    EXPECT_EQ(hosts.size(), servers.size()) << "every location has its own node";
}

TEST_F(TunnelFlow, ConfigurationIsATunnelSetupWithTheAccountsUser) {
    auto reply = subscription("");

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["inbounds"][0]["type"], "tun");
    EXPECT_EQ(proxy(reply)["type"], "vless");
    // The pattern accepts only a version 4 UUID in lower case: the third group starts with 4, and
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(
        std::regex_match(proxy(reply)["uuid"].get<std::string>(),
                         std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                    "[0-9a-f]{12}")));
    EXPECT_EQ(proxy(reply)["server_port"], 443);
    EXPECT_TRUE(reply.json["log"].is_object());
}

TEST_F(TunnelFlow, NoLocationTakesTheFirstListedOne) {
    auto first = get("/api/servers", auth(account.token, deviceId(1))).json["servers"][0]["id"];

    // proxy() returns a reference into the temporary reply, which lives only until the end of this
    // full expression. Keep the reply in a variable before holding on to that reference.
    EXPECT_EQ(proxy(subscription(""))["tag"], first);
}

struct AdblockCase {
    std::string query;
    bool blocks;
};

class AdblockTest : public TunnelFlow, public ::testing::WithParamInterface<AdblockCase> {};

TEST_P(AdblockTest, ChoiceIsCarriedIntoTheRoute) {
    auto reply = subscription(GetParam().query);

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(blocksAds(reply), GetParam().blocks);
    // The route's own rule_set entry must come and go together with the rule that uses it, so the
    // answer never has one without the other.
    EXPECT_EQ(reply.json["route"].contains("rule_set"), GetParam().blocks);
}

// "?adblock=0" must act like no parameter at all, so it is the value that decides and not its
// presence. The rows with a location show that the two choices do not affect each other.
INSTANTIATE_TEST_SUITE_P(Queries, AdblockTest,
                         ::testing::Values(AdblockCase{"", false}, AdblockCase{"?adblock=1", true},
                                           AdblockCase{"?location=nl-ams&adblock=1", true},
                                           AdblockCase{"?location=nl-ams", false},
                                           AdblockCase{"?adblock=0", false}));

// The account is entitled, so the refusal can come only from the location. An unknown id is not
// replaced by the first one in the list.
TEST_F(TunnelFlow, UnknownLocationAnswersNoNodes) {
    auto reply = subscription("?location=xx-nowhere");

    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.json.value("message", ""), "no_nodes_available");
}

TEST_F(TunnelFlow, AccountWithoutSubscriptionOrFreePlanIsRefused) {
    // A second account with its own device, since SetUp has already entitled the first. The device
    // is registered, which leaves the missing subscription as the reason for the 403.
    auto unpaid = createAccountWithDevice(deviceId(2));

    auto reply = get("/api/subscription", auth(unpaid.token, deviceId(2)));

    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.json.value("message", ""), "subscription_required");
}

TEST_F(TunnelFlow, ActiveFreePlanIsEnough) {
    auto free = createAccountWithDevice(deviceId(2));
    // An empty object is enough to turn the free plan on; the account has no other entitlement.
    post("/test/account", {{"accountNumber", free.number}, {"freePlan", nlohmann::json::object()}});

    EXPECT_EQ(get("/api/subscription", auth(free.token, deviceId(2))).status, 200);
}

TEST_F(TunnelFlow, DisabledAccountIsRefused) {
    // The account was entitled in SetUp, so being disabled has to outweigh a valid subscription.
    post("/test/account", {{"accountNumber", account.number}, {"disabled", true}});

    auto reply = subscription("");

    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.json.value("message", ""), "account_disabled");
}

// What /test/tunnel-fake does to the configurations that follow it.
struct TunnelFakeCase {
    std::string name;
    std::vector<nlohmann::json> orders;  // posted in turn before the configuration is asked
    nlohmann::json expected;             // its `fake` field; null: none
    bool reset = false;                  // a reset between the orders and the configuration
};

class TunnelFakeTest : public TunnelFlow, public ::testing::WithParamInterface<TunnelFakeCase> {};

TEST_P(TunnelFakeTest, LaterConfigurationsCarryTheFake) {
    for (const auto& order : GetParam().orders) {
        ASSERT_EQ(post("/test/tunnel-fake", order).status, 200) << order.dump();
    }
    if (GetParam().reset) {
        // The reset also forgets the account from SetUp, whose token would then be refused. A new
        // one is made so that the requests below succeed and can show that the fake is gone.
        post("/test/reset", nlohmann::json::object());
        account = createAccountWithDevice(deviceId(1));
        makeEntitled(account);
    }

    // Two requests in a row show that a fake stays in force, unlike an order for /test/next, which
    // is used up by one answer.
    for (const char* query : {"", "?location=nl-ams&adblock=1"}) {
        auto reply = subscription(query);

        ASSERT_EQ(reply.status, 200) << reply.text;
        // With no fake expected the key must be missing altogether; a null value would not do.
        EXPECT_EQ(reply.json.contains("fake"), !GetParam().expected.is_null()) << query;
        if (!GetParam().expected.is_null()) {
            EXPECT_EQ(reply.json["fake"], GetParam().expected) << query;
        }
        EXPECT_EQ(reply.json["inbounds"][0]["type"], "tun") << "the rest stays as it was";
    }
}

const nlohmann::json dies = {{"lines", 2}, {"line", "lost the node"}, {"exitAfterMs", 0}};
// Has fewer keys than the fake above, and the "replaced" row depends on that: if the second order
// were merged into the first, line and exitAfterMs would survive and the comparison would fail.
const nlohmann::json prints = {{"lines", 1}};

// In the orders the outer braces make the vector, the next ones a JSON object and the inner ones
// its key and value. An expected value of nullptr becomes JSON null, meaning that no fake should
// appear.
INSTANTIATE_TEST_SUITE_P(
    Orders, TunnelFakeTest,
    ::testing::Values(TunnelFakeCase{"none", {}, nullptr},
                      TunnelFakeCase{"set", {{{"fake", dies}}}, dies},
                      TunnelFakeCase{"replaced", {{{"fake", dies}}, {{"fake", prints}}}, prints},
                      TunnelFakeCase{"cleared", {{{"fake", dies}}, {{"fake", nullptr}}}, nullptr},
                      TunnelFakeCase{"reset", {{{"fake", dies}}}, nullptr, true}),
    [](const auto& row) { return row.param.name; });

TEST_F(TunnelFlow, TunnelFakeMustBeAnObjectOrNull) {
    // The empty object is refused too: leaving the key out does not clear the fake, only an
    // explicit null does.
    for (const nlohmann::json& body :
         {nlohmann::json::object(), nlohmann::json{{"fake", 3}}, nlohmann::json{{"fake", "x"}}}) {
        auto reply = post("/test/tunnel-fake", body);

        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_EQ(reply.json.value("field", ""), "fake") << body.dump();
    }
    // None of the refused orders may have left a fake behind.
    EXPECT_FALSE(subscription("").json.contains("fake"));
}

}  // namespace
}  // namespace zemora::devbackend::testing
