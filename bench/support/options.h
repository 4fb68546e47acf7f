#pragma once

#include <map>
#include <string>

namespace zemora::bench {

// The drivers' command line: --name=value pairs, each with a default.
class Options {
public:
    Options(int argc, char** argv);

    std::string text(const std::string& name, const std::string& fallback) const;
    long long number(const std::string& name, long long fallback) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace zemora::bench
