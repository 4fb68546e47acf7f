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
        : _name(std::move(name)) {
        if (const char* old = ::getenv(_name.c_str())) {
            _saved = old;
        }
        set(value);
    }
    ~EnvironmentScope() { set(_saved); }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(_name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(_name.c_str());
        }
    }

    std::string _name;
    std::optional<std::string> _saved;
};

}  // namespace zemora::platform::test
