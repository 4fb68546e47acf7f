/*
 * Asks Windows for an error code's message, trims it and converts it to UTF-8, with a numbered
 * fallback.
 */
#include "error_text_win32.h"

#include <windows.h>

#include "wide_text_win32.h"

namespace zemora::win32 {

std::string errorText(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // No insert values are passed, so placeholders such as %1 have to stay as they are in the
    // text.
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the buffer argument a pointer to the pointer.
    const DWORD length =
        FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : L"";
    if (buffer != nullptr) {
        // The system allocated the buffer, so it is freed here, after the copy into text.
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

}  // namespace zemora::win32
