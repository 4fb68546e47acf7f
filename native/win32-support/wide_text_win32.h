#pragma once

#include <string>
#include <string_view>

namespace zemora::win32 {

// Text is carried as UTF-8; Win32 wants UTF-16. Invalid sequences become U+FFFD rather than
// failing, since these texts are names and messages, never data.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

}  // namespace zemora::win32
