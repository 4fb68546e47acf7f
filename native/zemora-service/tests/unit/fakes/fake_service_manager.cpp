/*
 * Simulates a service manager on a map of records that its connections and service handles all
 * reach by reference. Each operation first passes through one function that logs it and looks up a
 * planned failure, so a failed call is logged but changes no service. Stopping advances by status
 * queries rather than by time, and a separate clock moves only when code sleeps on it. Nothing
 * here locks, so use it from one thread at a time.
 */
#include "fakes/fake_service_manager.h"

#include <algorithm>

namespace zemora::test {

// A handle holds just the service's name and looks the record up on each use, so several handles
// to one service see the same state. Once the service is removed, a remaining handle throws
// std::out_of_range from the lookup unless a planned failure comes first.
class FakeService : public platform::Service {
public:
    FakeService(FakeServiceManager& manager, std::string name)
        : manager_(manager), name_(std::move(name)) {}

    Result<platform::ServiceConfig> queryConfig() override {
        if (auto failure = manager_.failureOf("queryConfig")) {
            return std::unexpected(*failure);
        }
        return record().config;
    }

    Status changeConfig(const std::string& commandLine, platform::StartType startType) override {
        if (auto failure = manager_.failureOf("changeConfig")) {
            return std::unexpected(*failure);
        }
        record().config.commandLine = commandLine;
        record().config.startType = startType;
        return {};
    }

    Result<platform::ServiceRunStatus> queryStatus() override {
        if (auto failure = manager_.failureOf("queryStatus")) {
            return std::unexpected(*failure);
        }
        auto& service = record();
        // With a count of 2, two queries after the stop report StopPending and the third reports
        // Stopped. A negative count skips this block, so the service stays pending for good.
        if (service.status.state == ServiceState::StopPending && service.stopQueries >= 0) {
            if (service.stopQueries == 0) {
                service.status = {.state = ServiceState::Stopped, .exitCode = 0};
            } else {
                --service.stopQueries;
            }
        }
        return service.status;
    }

    Status start() override {
        if (auto failure = manager_.failureOf("start")) {
            return std::unexpected(*failure);
        }
        // A service that is still stopping is refused too, with the same text as a running one.
        if (record().status.state != ServiceState::Stopped) {
            return fail(kAlreadyRunningText);
        }
        record().status = {.state = ServiceState::Running, .exitCode = 0};
        return {};
    }

    Status sendStop() override {
        if (auto failure = manager_.failureOf("sendStop")) {
            return std::unexpected(*failure);
        }
        auto& service = record();
        if (service.status.state == ServiceState::Stopped) {
            return fail(kNotActiveText);
        }
        service.status.state = ServiceState::StopPending;
        // Copied at the moment of the stop, so changing the manager's value later does not affect
        // a stop under way. A second stop while pending restarts the count.
        service.stopQueries = manager_.stopQueries;
        return {};
    }

    Status remove() override {
        if (auto failure = manager_.failureOf("remove")) {
            return std::unexpected(*failure);
        }
        manager_.services_.erase(name_);
        return {};
    }

private:
    FakeServiceRecord& record() { return manager_.services_.at(name_); }

    FakeServiceManager& manager_;
    std::string name_;
};

class FakeManagerConnection : public platform::ServiceManager {
public:
    explicit FakeManagerConnection(FakeServiceManager& manager) : manager_(manager) {}

    Result<std::unique_ptr<platform::Service>> open(const std::string& name) override {
        const auto failure = manager_.failureOf("open");
        // The name is added after the lookup, because failures are keyed by plain "open" while the
        // log shows which service was opened.
        manager_.calls.back() += " " + name;
        if (failure) {
            return std::unexpected(*failure);
        }
        if (!manager_.services_.contains(name)) {
            // A missing service is a success holding a null pointer, which callers must tell apart
            // from an error.
            return std::unique_ptr<platform::Service>();
        }
        return std::make_unique<FakeService>(manager_, name);
    }

    Result<std::unique_ptr<platform::Service>> create(
        const platform::ServiceSettings& settings) override {
        if (auto failure = manager_.failureOf("create")) {
            return std::unexpected(*failure);
        }
        if (manager_.services_.contains(settings.name)) {
            return fail(kExistsText);
        }
        manager_.created = settings;
        manager_.services_[settings.name] = {
            .config = {.commandLine = settings.commandLine,
                       .startType = settings.startType,
                       .displayName = settings.displayName,
                       .description = settings.description},
            .status = {},
        };
        return std::make_unique<FakeService>(manager_, settings.name);
    }

private:
    FakeServiceManager& manager_;
};

void FakeServiceManager::add(const std::string& name, FakeServiceRecord record) {
    services_[name] = std::move(record);
}

std::optional<FakeServiceRecord> FakeServiceManager::find(const std::string& name) const {
    const auto found = services_.find(name);
    if (found == services_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::function<Result<std::unique_ptr<platform::ServiceManager>>()> FakeServiceManager::connector() {
    // Every connection works on this same manager, which must outlive the function, the
    // connections and their service handles.
    return [this]() -> Result<std::unique_ptr<platform::ServiceManager>> {
        if (auto failure = failureOf("connect")) {
            return std::unexpected(*failure);
        }
        return std::make_unique<FakeManagerConnection>(*this);
    };
}

std::vector<std::string> FakeServiceManager::callsNamed(const std::string& operation) const {
    std::vector<std::string> named;
    // Matches by prefix, so "open" finds the entries with a service name added, and "query" would
    // find both queryConfig and queryStatus.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(named),
                 [&](const std::string& call) { return call.starts_with(operation); });
    return named;
}

std::optional<Error> FakeServiceManager::failureOf(const std::string& operation) {
    calls.push_back(operation);
    const auto found = failures.find(operation);
    if (found == failures.end()) {
        return std::nullopt;
    }
    // The entry stays in the map, so the operation keeps failing until the test erases it.
    return found->second;
}

WaitClock FakeClock::clock() {
    return {
        .now = [this] { return std::chrono::steady_clock::time_point(elapsed_); },
        .sleep =
            [this](std::chrono::milliseconds pause) {
                sleeps.push_back(pause);
                elapsed_ += pause;
            },
    };
}

}  // namespace zemora::test
