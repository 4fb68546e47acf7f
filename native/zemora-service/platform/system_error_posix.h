#pragma once

#include <cerrno>
#include <string>
#include <system_error>

#include "../error.h"

namespace zemora::platform {

// The system's text for an errno value ("No such file or directory"); thread-safe, unlike
// strerror.
inline std::string errnoText(int errnum) {
    return std::system_category().message(errnum);
}

inline Error errnoError(int errnum) {
    return Error{errnoText(errnum)};
}

// The error of the call that just failed.
inline Error lastErrnoError() {
    return errnoError(errno);
}

}  // namespace zemora::platform
