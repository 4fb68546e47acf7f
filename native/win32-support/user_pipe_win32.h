#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace zemora::win32 {

// Who a process runs as and where: its token's user, as a string SID, and its logon session.
struct SessionUser {
    std::wstring sid;
    DWORD session = 0;
};

// The current process's user and session; nullopt when its token cannot be read.
std::optional<SessionUser> currentSessionUser();

// The full name of a pipe that is this user's in this session:
// \\.\pipe\<prefix>-<session>-<SID>. Pipe names are machine-wide (the LOCAL\ namespace is
// the app containers' alone), so the session and the SID in the name keep each user's and
// each session's pipe apart; they do not keep anyone from taking the name first, which is
// what serverRunsAs is for.
std::wstring sessionUserPipeName(std::wstring_view prefix, const SessionUser& user);

// Whether the process that holds the server end of the connected pipe runs as `user` in its
// session. Reads the server process's token, which a process may always do for one of its
// own user's; any failure to tell (not a pipe, the server gone, a token that cannot be
// opened) is a no.
bool serverRunsAs(HANDLE pipe, const SessionUser& user);

}  // namespace zemora::win32
