#pragma once

namespace zemora::platform {

// Full file access for LocalSystem and the Administrators, inherited by everything below,
// and nothing from %ProgramData% above.
inline constexpr wchar_t kStateDirSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

}  // namespace zemora::platform
