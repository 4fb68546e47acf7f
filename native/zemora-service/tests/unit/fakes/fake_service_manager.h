#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "platform/service_manager.h"
#include "wait_for_stop.h"

namespace zemora::test {

// The texts the fake answers with where the service manager has fixed ones.
inline constexpr const char* kNotActiveText = "The service has not been started.";
inline constexpr const char* kAlreadyRunningText = "An instance of the service is already running.";
inline constexpr const char* kExistsText = "The specified service already exists.";

// One registered service in the fake manager.
struct FakeServiceRecord {
    platform::ServiceConfig config;
    platform::ServiceRunStatus status;
    // A stop request leaves the service stop pending for this many status queries.
    int stopQueries = 0;
};

// An in-memory service manager with the behaviour the tools rely on: a stop request to a
// stopped service and a start of a running one are refused, a stop takes a while. Every
// operation is recorded, and each can be told to fail.
class FakeServiceManager {
public:
    // Registers a service as an earlier installation would have.
    void add(const std::string& name, FakeServiceRecord record);
    std::optional<FakeServiceRecord> find(const std::string& name) const;

    // The connect function the tools are given.
    std::function<Result<std::unique_ptr<platform::ServiceManager>>()> connector();

    // "open ZemoraVPN", "create", "queryConfig", "changeConfig", "queryStatus", "start",
    // "sendStop", "remove", in the order they came.
    std::vector<std::string> calls;
    std::vector<std::string> callsNamed(const std::string& operation) const;

    // Failures by operation name (as in calls, "connect" too).
    std::map<std::string, Error> failures;
    // How many status queries a stop takes to complete; -1: it never does.
    int stopQueries = 2;

    // What create was given.
    std::optional<platform::ServiceSettings> created;

private:
    friend class FakeService;
    friend class FakeManagerConnection;
    std::optional<Error> failureOf(const std::string& operation);

    std::map<std::string, FakeServiceRecord> services_;
};

// Virtual time for waitForStop: sleeping moves it on.
class FakeClock {
public:
    WaitClock clock();
    std::chrono::milliseconds elapsed() const { return elapsed_; }
    std::vector<std::chrono::milliseconds> sleeps;

private:
    std::chrono::milliseconds elapsed_{0};
};

}  // namespace zemora::test
