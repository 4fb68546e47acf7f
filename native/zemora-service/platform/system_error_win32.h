#pragma once

#include <windows.h>

#include <string>

#include "../error.h"
#include "win32-support/error_text_win32.h"

namespace zemora::platform {

inline std::string systemErrorText(DWORD code) {
    return win32::errorText(code);
}

inline Error systemError(DWORD code) {
    return Error{systemErrorText(code)};
}

// For the calls that report their failure through GetLastError; read it at once, before
// any cleanup call overwrites it.
inline std::unexpected<Error> failWithLastError() {
    return std::unexpected(systemError(GetLastError()));
}

inline std::unexpected<Error> failWithCode(DWORD code) {
    return std::unexpected(systemError(code));
}

}  // namespace zemora::platform
