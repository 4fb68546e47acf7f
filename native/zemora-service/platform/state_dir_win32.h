#pragma once

#include <filesystem>

#include "../error.h"

namespace zemora::platform {

// The Windows steps of makeStateDirectory (security.h).

// Whether the folder at dir carries what the service gives its own state directory: an owner
// among SYSTEM, the Administrators and the process's own account, and a protected DACL that
// grants nobody else anything. Nobody but an administrator can give a folder such an owner,
// and while its DACL is so nobody else can have opened anything in it. A link, a junction or
// a file is never the service's.
Result<bool> isOwnStateDirectory(const std::filesystem::path& dir);

// Moves whatever is at dir aside, to "<dir>.foreign-<UTC time>-<process id>" beside it, with
// every handle opened in it, and makes dir anew as createPrivateDirectories does. Errors:
// "moving aside <dir>: <system's text>" (a folder in which another process holds a file open
// cannot be renamed on NTFS).
Status moveAsideAndRemake(const std::filesystem::path& dir);

}  // namespace zemora::platform
