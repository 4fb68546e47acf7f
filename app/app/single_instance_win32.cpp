#include <windows.h>

#include "app/single_instance.h"
#include "win32-support/user_pipe_win32.h"

QString SingleInstance::nameForThisUser() {
    // Pipe names are machine-wide: the user's SID and session keep each user's copy (and each
    // of their sessions) apart, and the pipe's access list (UserAccessOption) keeps others out.
    // QLocalServer and QLocalSocket take a name that starts with \\.\pipe\ as it is.
    const auto user = zemora::win32::currentSessionUser();
    if (!user) {
        // No token to read: a name of its own; isThisUsersCopy cannot vouch for any server
        // either, so this copy hands over to nobody and runs.
        return QStringLiteral("zemora-vpn-app-unknown-user");
    }
    return QString::fromStdWString(zemora::win32::sessionUserPipeName(L"zemora-vpn-app", *user));
}

QLocalServer::SocketOptions SingleInstance::accessForThisUser() {
    // The pipe's access list then names this user alone.
    return QLocalServer::UserAccessOption;
}

bool SingleInstance::isThisUsersCopy(const QLocalSocket& socket) {
    // Whoever created the pipe first serves it, whatever its name; only a server of this user
    // and session is the running copy.
    const auto user = zemora::win32::currentSessionUser();
    return user &&
           zemora::win32::serverRunsAs(reinterpret_cast<HANDLE>(socket.socketDescriptor()), *user);
}

void SingleInstance::allowRunningCopyToComeForward() {
    // Windows lets only the foreground program bring a window to the front; without this the
    // running copy's window would only flash in the task bar.
    AllowSetForegroundWindow(ASFW_ANY);
}
