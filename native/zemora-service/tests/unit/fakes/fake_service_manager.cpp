#include "fakes/fake_service_manager.h"

#include <algorithm>

namespace zemora::test {

class FakeService : public platform::Service {
public:
    FakeService(FakeServiceManager& manager, std::string name)
        : _manager(manager), _name(std::move(name)) {}

    Result<platform::ServiceConfig> queryConfig() override {
        if (auto failure = _manager.failureOf("queryConfig")) {
            return std::unexpected(*failure);
        }
        return record().config;
    }

    Status changeConfig(const std::string& commandLine, platform::StartType startType) override {
        if (auto failure = _manager.failureOf("changeConfig")) {
            return std::unexpected(*failure);
        }
        record().config.commandLine = commandLine;
        record().config.startType = startType;
        return {};
    }

    Result<platform::ServiceRunStatus> queryStatus() override {
        if (auto failure = _manager.failureOf("queryStatus")) {
            return std::unexpected(*failure);
        }
        auto& service = record();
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
        if (auto failure = _manager.failureOf("start")) {
            return std::unexpected(*failure);
        }
        if (record().status.state != ServiceState::Stopped) {
            return fail(kAlreadyRunningText);
        }
        record().status = {.state = ServiceState::Running, .exitCode = 0};
        return {};
    }

    Status sendStop() override {
        if (auto failure = _manager.failureOf("sendStop")) {
            return std::unexpected(*failure);
        }
        auto& service = record();
        if (service.status.state == ServiceState::Stopped) {
            return fail(kNotActiveText);
        }
        service.status.state = ServiceState::StopPending;
        service.stopQueries = _manager.stopQueries;
        return {};
    }

    Status remove() override {
        if (auto failure = _manager.failureOf("remove")) {
            return std::unexpected(*failure);
        }
        _manager._services.erase(_name);
        return {};
    }

private:
    FakeServiceRecord& record() { return _manager._services.at(_name); }

    FakeServiceManager& _manager;
    std::string _name;
};

class FakeManagerConnection : public platform::ServiceManager {
public:
    explicit FakeManagerConnection(FakeServiceManager& manager) : _manager(manager) {}

    Result<std::unique_ptr<platform::Service>> open(const std::string& name) override {
        const auto failure = _manager.failureOf("open");
        _manager.calls.back() += " " + name;
        if (failure) {
            return std::unexpected(*failure);
        }
        if (!_manager._services.contains(name)) {
            return std::unique_ptr<platform::Service>();
        }
        return std::make_unique<FakeService>(_manager, name);
    }

    Result<std::unique_ptr<platform::Service>> create(
        const platform::ServiceSettings& settings) override {
        if (auto failure = _manager.failureOf("create")) {
            return std::unexpected(*failure);
        }
        if (_manager._services.contains(settings.name)) {
            return fail(kExistsText);
        }
        _manager.created = settings;
        _manager._services[settings.name] = {
            .config = {.commandLine = settings.commandLine,
                       .startType = settings.startType,
                       .displayName = settings.displayName,
                       .description = settings.description},
            .status = {},
        };
        return std::make_unique<FakeService>(_manager, settings.name);
    }

private:
    FakeServiceManager& _manager;
};

void FakeServiceManager::add(const std::string& name, FakeServiceRecord record) {
    _services[name] = std::move(record);
}

std::optional<FakeServiceRecord> FakeServiceManager::find(const std::string& name) const {
    const auto found = _services.find(name);
    if (found == _services.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::function<Result<std::unique_ptr<platform::ServiceManager>>()> FakeServiceManager::connector() {
    return [this]() -> Result<std::unique_ptr<platform::ServiceManager>> {
        if (auto failure = failureOf("connect")) {
            return std::unexpected(*failure);
        }
        return std::make_unique<FakeManagerConnection>(*this);
    };
}

std::vector<std::string> FakeServiceManager::callsNamed(const std::string& operation) const {
    std::vector<std::string> named;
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
    return found->second;
}

WaitClock FakeClock::clock() {
    return {
        .now = [this] { return std::chrono::steady_clock::time_point(_elapsed); },
        .sleep =
            [this](std::chrono::milliseconds pause) {
                sleeps.push_back(pause);
                _elapsed += pause;
            },
    };
}

}  // namespace zemora::test
