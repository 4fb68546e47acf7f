#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace zemora::platform::test {

// Sets (or, with nullopt, removes) one environment variable for one test and puts the old
// value back afterwards.
class EnvironmentScope {
public:
    EnvironmentScope(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) {
            saved_ = old;
        }
        set(value);
    }
    ~EnvironmentScope() { set(saved_); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace zemora::platform::test
