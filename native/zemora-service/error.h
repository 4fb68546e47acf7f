#pragma once

#include <expected>
#include <string>
#include <utility>

namespace zemora {

// A failure of the service: its whole text, built outward by prefixing context
// ("writing config: " + the system's text). Tools print it after their verb.
struct Error {
    std::string text;
};

template <typename T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected(Error{std::move(text)});
}

// "context: inner" — the one way errors gain context on their way up.
inline std::unexpected<Error> fail(const std::string& context, const Error& inner) {
    return std::unexpected(Error{context + ": " + inner.text});
}

}  // namespace zemora
