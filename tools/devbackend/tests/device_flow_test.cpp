// Devices: registration against the limit of five, the list, removal, and the device check
// of the servers and subscription endpoints.

#include <future>
#include <map>
#include <regex>
#include <vector>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

using DeviceFlow = BackendTest;

TEST_F(DeviceFlow, RegistersUpToFiveDevicesThenAnswersLimitReached) {
    auto account = createAccount();
    for (int n = 1; n <= 5; ++n) {
        // A new device answers 201. ASSERT stops at the first failure, because the sixth request
        // means nothing unless five slots are really taken.
        auto reply =
            post("/api/devices", {{"deviceId", deviceId(n)}}, auth(account.token, deviceId(n)));
        ASSERT_EQ(reply.status, 201) << "device " << n << ": " << reply.text;
    }

    auto sixth =
        post("/api/devices", {{"deviceId", deviceId(6)}}, auth(account.token, deviceId(6)));

    EXPECT_EQ(sixth.status, 409);
    EXPECT_EQ(sixth.json.value("message", ""), "device_limit_reached");
    EXPECT_EQ(sixth.json.value("limit", 0), 5);
    // This request names no device, and the count shows that the refused registration left nothing
    // behind.
    EXPECT_EQ(get("/api/me", auth(account.token)).json["devices"]["count"], 5);
}

TEST_F(DeviceFlow, SimultaneousRegistrationsNeverPassTheLimit) {
    auto account = createAccount();
    std::vector<std::future<Reply>> replies;
    for (int n = 1; n <= 10; ++n) {
        // std::launch::async makes the requests overlap on threads of their own; the default
        // policy could run them one after another inside get(). Capturing account by reference
        // works because the replies are collected before the test returns.
        replies.push_back(std::async(std::launch::async, [this, &account, n] {
            return post("/api/devices", {{"deviceId", deviceId(n)}},
                        auth(account.token, deviceId(n)));
        }));
    }

    std::map<int, int> statuses;
    for (auto& reply : replies) {
        ++statuses[reply.get().status];
    }

    // The whole map is compared, so a request that got no answer (status 0) or a server error
    // would add a key and fail the test, even with five successes.
    EXPECT_EQ(statuses, (std::map<int, int>{{201, 5}, {409, 5}}));
    EXPECT_EQ(get("/api/devices", auth(account.token)).json["devices"].size(), 5u);
}

TEST_F(DeviceFlow, RegisteringAKnownDeviceAgainSucceedsEvenAtTheLimit) {
    auto account = createAccount();
    for (int n = 1; n <= 5; ++n) {
        registerDevice(account, deviceId(n));
    }

    auto again =
        post("/api/devices", {{"deviceId", deviceId(3)}}, auth(account.token, deviceId(3)));

    // 200 instead of 201 tells a known device from a new one. The check for a known id has to come
    // before the limit check, or this would answer 409.
    EXPECT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(get("/api/me", auth(account.token)).json["devices"]["count"], 5);
}

TEST_F(DeviceFlow, TheLimitIsPerAccount) {
    auto first = createAccount();
    for (int n = 1; n <= 5; ++n) {
        registerDevice(first, deviceId(n));
    }
    auto second = createAccount();

    // The sixth id on this backend but the first for the second account, so a limit counted across
    // accounts would turn it down.
    registerDevice(second, deviceId(6));
}

TEST_F(DeviceFlow, ListShowsEveryDeviceAndMarksTheCallingOne) {
    auto account = createAccount();
    registerDevice(account, deviceId(1));
    registerDevice(account, deviceId(2));

    auto reply = get("/api/devices", auth(account.token, deviceId(2)));

    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["limit"], 5);
    const auto& devices = reply.json["devices"];
    ASSERT_EQ(devices.size(), 2u);
    // The indexes rely on the list coming back in order of registration.
    EXPECT_EQ(devices[0]["id"], deviceId(1));
    EXPECT_EQ(devices[0]["thisDevice"], false);
    EXPECT_EQ(devices[1]["id"], deviceId(2));
    EXPECT_EQ(devices[1]["thisDevice"], true);
    // createdAt must be UTC to the whole second, in the form 2024-01-31T08:05:00Z.
    for (const auto& device : devices) {
        EXPECT_FALSE(device["name"].get<std::string>().empty());
        EXPECT_TRUE(std::regex_match(device["createdAt"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z)")));
        EXPECT_TRUE(device["lastSeenAt"].is_string());
    }
}

TEST_F(DeviceFlow, RequestsFromADeviceMoveItsLastSeenTime) {
    auto account = createAccountWithDevice(deviceId(1));
    // The list is read without a device id, so that looking at the time does not count as a
    // request from the device and move it.
    auto lastSeen = [&] {
        return get("/api/devices", auth(account.token)).json["devices"][0]["lastSeenAt"];
    };
    auto before = lastSeen();

    // An hour on the backend's clock keeps the two times apart; without it both could fall within
    // the same second.
    advanceClock(3600);
    get("/api/me", auth(account.token, deviceId(1)));

    EXPECT_NE(lastSeen(), before);
}

TEST_F(DeviceFlow, RevokedDeviceFreesItsSlotAndASecondRevokeAnswers404) {
    auto account = createAccount();
    for (int n = 1; n <= 5; ++n) {
        registerDevice(account, deviceId(n));
    }

    // The account starts full, so registering device 6 further down depends on this removal. The
    // second removal finds nothing and must not free another slot.
    EXPECT_EQ(del("/api/devices/" + deviceId(2), auth(account.token)).status, 200);
    EXPECT_EQ(del("/api/devices/" + deviceId(2), auth(account.token)).status, 404);
    registerDevice(account, deviceId(6));
    auto ids = get("/api/devices", auth(account.token)).json["devices"];
    for (const auto& device : ids) {
        EXPECT_NE(device["id"], deviceId(2));
    }
}

TEST_F(DeviceFlow, ADeviceOfAnotherAccountCannotBeRevoked) {
    auto owner = createAccountWithDevice(deviceId(1));
    auto stranger = createAccount();

    // The answer is the same 404 as for an id that does not exist, so it does not reveal that
    // another account holds the device. The owner's list must keep its one entry.
    EXPECT_EQ(del("/api/devices/" + deviceId(1), auth(stranger.token)).status, 404);
    EXPECT_EQ(get("/api/devices", auth(owner.token)).json["devices"].size(), 1u);
}

TEST_F(DeviceFlow, DisabledAccountCannotRegisterDevices) {
    auto account = createAccount();
    // The account is disabled after its token was issued, so the token is still recognised and the
    // refusal is 403 with a reason.
    post("/test/account", {{"accountNumber", account.number}, {"disabled", true}});

    auto reply = post("/api/devices", {{"deviceId", deviceId(1)}}, auth(account.token));

    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.json.value("message", ""), "account_disabled");
}

class BadDeviceIdTest : public BackendTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(BadDeviceIdTest, Answers400) {
    auto account = createAccount();

    // postRaw sends the text as it stands, since some of these bodies are not valid JSON and could
    // not be built as a json value.
    auto reply = postRaw("/api/devices", GetParam(), auth(account.token));

    EXPECT_EQ(reply.status, 400) << GetParam();
    EXPECT_EQ(get("/api/me", auth(account.token)).json["devices"]["count"], 0);
}

// In order: no id, an empty one, a number, one of 200 characters, JSON cut off in the middle, and
// an array in place of an object.
INSTANTIATE_TEST_SUITE_P(Bodies, BadDeviceIdTest,
                         ::testing::Values(R"({})", R"({"deviceId":""})", R"({"deviceId":42})",
                                           R"({"deviceId":")" + std::string(200, 'a') + R"("})",
                                           R"({"deviceId":)", "[]"));

// The endpoints that only a registered device may use.
class DeviceCheckTest : public BackendTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DeviceCheckTest, UnregisteredOrMissingDeviceAnswers409) {
    auto account = createAccountWithDevice(deviceId(1));
    // With a running subscription, a refusal can come from the device check alone. The 200 at the
    // end confirms that the same account gets through with its own device.
    makeEntitled(account);
    auto stranger = createAccountWithDevice(deviceId(2));

    // Three ways to fail: no device id at all, an id registered nowhere (9), and an id registered
    // to a different account (2). The last shows that the lookup is made per account.
    for (const auto& headers : {auth(account.token), auth(account.token, deviceId(9)),
                                auth(account.token, deviceId(2))}) {
        auto reply = get(GetParam(), headers);
        EXPECT_EQ(reply.status, 409) << reply.text;
        EXPECT_EQ(reply.json.value("message", ""), "device_not_registered");
    }
    EXPECT_EQ(get(GetParam(), auth(account.token, deviceId(1))).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, DeviceCheckTest,
                         ::testing::Values("/api/servers", "/api/subscription"));

}  // namespace
}  // namespace zemora::devbackend::testing
