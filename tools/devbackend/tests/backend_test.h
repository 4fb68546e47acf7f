#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "devbackend_process.h"

namespace zemora::devbackend::testing {

struct Reply {
    // 0 when no answer came.
    int status = 0;
    std::string text;
    // The decoded body; discarded when it is not JSON.
    nlohmann::json json;
    httplib::Headers headers;

    std::string header(const std::string& name) const;
};

struct TestAccount {
    std::string token;
    std::string number;
};

// One fresh stand-in per test, and the requests the app makes, spelled out.
class BackendTest : public ::testing::Test {
protected:
    explicit BackendTest(std::vector<std::string> extraArgs = {}) : backend(std::move(extraArgs)) {}

    Reply get(const std::string& path, const httplib::Headers& headers = {});
    Reply post(const std::string& path, const nlohmann::json& body,
               const httplib::Headers& headers = {});
    Reply postRaw(const std::string& path, const std::string& body,
                  const httplib::Headers& headers = {});
    Reply del(const std::string& path, const httplib::Headers& headers = {});
    // Any method, for tables of cases.
    Reply send(const std::string& method, const std::string& path, const std::string& body,
               const httplib::Headers& headers = {});

    static httplib::Headers auth(const std::string& token,
                                 const std::optional<std::string>& deviceId = std::nullopt);

    TestAccount createAccount();
    // Creates an account and registers deviceId with it.
    TestAccount createAccountWithDevice(const std::string& deviceId);
    void registerDevice(const TestAccount& account, const std::string& deviceId);
    // The latest e-mail code for the address, as the user would read it.
    nlohmann::json otpFor(const std::string& email);
    // Makes the account's subscription run for another day (through the test control).
    void makeEntitled(const TestAccount& account);
    void advanceClock(long long seconds);

    DevBackendProcess backend;
};

// A made-up device id in the app's format.
std::string deviceId(int n);

}  // namespace zemora::devbackend::testing
