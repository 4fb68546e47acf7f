#pragma once

#include <cstdint>
#include <string>

namespace zemora::win32 {

// The system's own message for a Win32 error code, in UTF-8 ("Access is denied."); the
// message table's closing line break is cut, its closing period stays. "system error <code>"
// when the system has no text for the code.
std::string errorText(std::uint32_t code);

}  // namespace zemora::win32
