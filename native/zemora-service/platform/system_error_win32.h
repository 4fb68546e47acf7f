#pragma once

#include <windows.h>

#include <string>

#include "../error.h"
#include "wide_text_win32.h"

namespace zemora::platform {

// The system's own message for a Win32 error code, in UTF-8, as the error texts carry it
// after their context ("writing config: Access is denied."). The message table ends its
// texts with CR LF, which is cut; the closing period is the system's and stays.
inline std::string systemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the buffer argument a pointer to the pointer.
    const DWORD length =
        FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'\t')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "system error " + std::to_string(code);
    }
    return toUtf8(text);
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
