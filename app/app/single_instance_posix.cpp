#include <QStandardPaths>

#include "app/single_instance.h"

QString SingleInstance::nameForThisUser() {
    // The runtime folder belongs to the user alone (XDG_RUNTIME_DIR, mode 0700; Qt makes one
    // of that kind when it is not set), so the socket's path is the user's own.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/zemora-vpn-app");
}

QLocalServer::SocketOptions SingleInstance::accessForThisUser() {
    // None: the runtime folder keeps others out already. With an access option Qt binds the
    // socket elsewhere and renames it into place, which silently replaces a socket that is
    // there; bound in place, a second copy's listen fails instead, and start() finds out
    // whether the socket is alive or left by a crash.
    return QLocalServer::NoOptions;
}

bool SingleInstance::isThisUsersCopy(const QLocalSocket&) {
    // The socket lies in the user's own runtime folder: nobody else can have bound it.
    return true;
}

void SingleInstance::allowRunningCopyToComeForward() {
    // X11 and Wayland have no such hand-on between programs; the running copy asks for the
    // focus itself (DesktopIntegration::showWindow).
}
