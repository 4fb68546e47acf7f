#include <windows.h>

#include "../path_text.h"
#include "system_error_win32.h"
#include "tunnel_account.h"

namespace zemora::platform {

Result<std::optional<TunnelAccount>> tunnelAccount() {
    return std::optional<TunnelAccount>();
}

Status shareWithTunnel(const std::filesystem::path& dir, const std::optional<TunnelAccount>&) {
    // The working folder inherits the state directory's protected DACL.
    const auto folder = dir / L"tunnel";
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return fail("preparing " + pathText(folder), systemError(GetLastError()));
    }
    return {};
}

}  // namespace zemora::platform
