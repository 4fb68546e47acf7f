#include <windows.h>

#include <QRegularExpression>

#include "app/single_instance.h"

QString SingleInstance::nameForThisUser() {
    // Pipe names are machine-wide: the user's name keeps each user's copy apart, and the
    // pipe's access list (UserAccessOption) keeps others out.
    QString user = qEnvironmentVariable("USERNAME");
    user.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    return QStringLiteral("zemora-vpn-app-") + user;
}

QLocalServer::SocketOptions SingleInstance::accessForThisUser() {
    // The pipe's access list then names this user alone.
    return QLocalServer::UserAccessOption;
}

void SingleInstance::allowRunningCopyToComeForward() {
    // Windows lets only the foreground program bring a window to the front; without this the
    // running copy's window would only flash in the task bar.
    AllowSetForegroundWindow(ASFW_ANY);
}
