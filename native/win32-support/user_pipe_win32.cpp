#include "user_pipe_win32.h"

// After windows.h, whose declarations it needs.
#include <sddl.h>

#include <memory>
#include <vector>

#include "unique_handle_win32.h"

namespace zemora::win32 {

namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

// The user and session of the process whose token this is.
std::optional<SessionUser> userOfToken(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return std::nullopt;
    }
    // TOKEN_USER holds a pointer into the same buffer; a vector of pointers keeps it aligned.
    std::vector<void*> buffer(size / sizeof(void*) + 1);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return std::nullopt;
    }
    const auto* tokenUser = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(tokenUser->User.Sid, &text)) {
        return std::nullopt;
    }
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    SessionUser user{owned.get(), 0};
    DWORD sessionSize = 0;
    if (!GetTokenInformation(token, TokenSessionId, &user.session, sizeof user.session,
                             &sessionSize)) {
        return std::nullopt;
    }
    return user;
}

std::optional<SessionUser> userOfProcess(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) {
        return std::nullopt;
    }
    const UniqueHandle token(rawToken);
    return userOfToken(token.get());
}

}  // namespace

std::optional<SessionUser> currentSessionUser() {
    return userOfProcess(GetCurrentProcess());
}

std::wstring sessionUserPipeName(std::wstring_view prefix, const SessionUser& user) {
    return LR"(\\.\pipe\)" + std::wstring(prefix) + L"-" + std::to_wstring(user.session) + L"-" +
           user.sid;
}

bool serverRunsAs(HANDLE pipe, const SessionUser& user) {
    ULONG serverPid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &serverPid) || serverPid == 0) {
        return false;
    }
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverPid));
    if (!process) {
        return false;
    }
    const auto server = userOfProcess(process.get());
    // String SIDs are canonical, so equal text is the equal SID.
    return server && server->sid == user.sid && server->session == user.session;
}

}  // namespace zemora::win32
