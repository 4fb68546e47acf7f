/*
 * Parses the command line once into a map of texts; the lookups search it and convert to a number
 * only on request.
 */
#include "options.h"

#include <stdexcept>

namespace zemora::bench {

Options::Options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto equals = arg.find('=');
        if (arg.rfind("--", 0) != 0 || equals == std::string::npos) {
            throw std::invalid_argument("expected --name=value, got " + arg);
        }
        // The value starts after the first equals sign, so --a=b=c stores b=c under a; a repeated
        // name keeps its last value.
        values_[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
    }
}

std::string Options::text(const std::string& name, const std::string& fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : found->second;
}

long long Options::number(const std::string& name, long long fallback) const {
    const auto found = values_.find(name);
    return found == values_.end() ? fallback : std::stoll(found->second);
}

}  // namespace zemora::bench
