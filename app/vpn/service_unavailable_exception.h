#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zemora {

// The service cannot be reached over its control channel. The message is shown to the user
// as it stands, so the text form is the message itself, with no prefix.
class ServiceUnavailableException : public std::exception {
public:
    explicit ServiceUnavailableException(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace zemora
