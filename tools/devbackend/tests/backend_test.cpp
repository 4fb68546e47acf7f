/*
 * Sends requests to the backend under test and turns each answer into a Reply. The setup helpers
 * go through the same HTTP endpoints, including the /test/ controls, and build on each other: an
 * account first, then its device or subscription. They check with EXPECT, so a failed setup marks
 * the test as failed but lets it run on.
 */
#include "backend_test.h"

#include <cstdio>

namespace zemora::devbackend::testing {

namespace {

Reply toReply(const httplib::Result& result) {
    Reply reply;
    // No answer at all, such as a refused connection, gives a default Reply instead of reading a
    // missing result.
    if (!result) {
        return reply;
    }
    reply.status = result->status;
    reply.text = result->body;
    reply.headers = result->headers;
    // With exceptions off, a body that is not JSON gives a discarded value; the text still holds
    // it for messages.
    reply.json = nlohmann::json::parse(result->body, nullptr, false);
    return reply;
}

}  // namespace

std::string Reply::header(const std::string& name) const {
    // A missing header and an empty one both give an empty string.
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

Reply BackendTest::get(const std::string& path, const httplib::Headers& headers) {
    return toReply(backend.client().Get(path, headers));
}

Reply BackendTest::post(const std::string& path, const nlohmann::json& body,
                        const httplib::Headers& headers) {
    return toReply(backend.client().Post(path, headers, body.dump(), "application/json"));
}

Reply BackendTest::postRaw(const std::string& path, const std::string& body,
                           const httplib::Headers& headers) {
    return toReply(backend.client().Post(path, headers, body, "application/json"));
}

Reply BackendTest::del(const std::string& path, const httplib::Headers& headers) {
    return toReply(backend.client().Delete(path, headers));
}

// Lets a table of endpoints drive the requests. A GET drops the body, a DELETE sends it even when
// empty, and another method fails the test.
Reply BackendTest::send(const std::string& method, const std::string& path, const std::string& body,
                        const httplib::Headers& headers) {
    if (method == "GET") {
        return get(path, headers);
    }
    if (method == "DELETE") {
        return toReply(backend.client().Delete(path, headers, body, "application/json"));
    }
    if (method == "POST") {
        return postRaw(path, body, headers);
    }
    ADD_FAILURE() << "no such method in the test table: " << method;
    return {};
}

httplib::Headers BackendTest::auth(const std::string& token,
                                   const std::optional<std::string>& deviceId) {
    httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    // Without an id the header is left out entirely, which the backend treats differently from an
    // unregistered device.
    if (deviceId) {
        headers.emplace("X-Device-Id", *deviceId);
    }
    return headers;
}

TestAccount BackendTest::createAccount() {
    auto reply = post("/api/account", nlohmann::json::object());
    EXPECT_EQ(reply.status, 201) << reply.text;
    // A field missing from the answer becomes an empty string, so a later request fails its own
    // check.
    return {reply.json.value("token", ""), reply.json.value("accountNumber", "")};
}

TestAccount BackendTest::createAccountWithDevice(const std::string& id) {
    auto account = createAccount();
    registerDevice(account, id);
    return account;
}

void BackendTest::registerDevice(const TestAccount& account, const std::string& id) {
    // The header and the body name the same device, so the device registers itself.
    auto reply = post("/api/devices", {{"deviceId", id}}, auth(account.token, id));
    EXPECT_EQ(reply.status, 201) << reply.text;
}

nlohmann::json BackendTest::otpFor(const std::string& email) {
    auto reply = get("/test/otp?email=" + email);
    EXPECT_EQ(reply.status, 200) << reply.text;
    return reply.json;
}

void BackendTest::makeEntitled(const TestAccount& account) {
    // One day, counted on the backend's clock: advancing it by more than 86400 seconds ends the
    // subscription again.
    auto reply = post("/test/account", {{"accountNumber", account.number}, {"expireInSec", 86400}});
    EXPECT_EQ(reply.status, 200) << reply.text;
}

void BackendTest::advanceClock(long long seconds) {
    auto reply = post("/test/clock", {{"advanceSec", seconds}});
    EXPECT_EQ(reply.status, 200) << reply.text;
}

std::string deviceId(int n) {
    char text[40];
    // The number fills the first and last groups in hex: 10 gives
    // "0000000a-0000-4000-8000-00000000000a". That is 36 characters and the terminator, which fits
    // the 40.
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
    return text;
}

}  // namespace zemora::devbackend::testing
