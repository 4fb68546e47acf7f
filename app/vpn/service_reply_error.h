#pragma once

#include <stdexcept>

// The service answered, but the answer is not a JSON object in UTF-8 (or lacks the shape an
// operation needs). Kept apart from ServiceUnavailableException: the service is there, so
// telling the user to install it would be wrong.
class ServiceReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
