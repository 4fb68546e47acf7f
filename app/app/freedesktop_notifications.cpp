#include "app/freedesktop_notifications.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QString appName)
    : bus_(std::move(bus)), appName_(std::move(appName)) {}

void FreedesktopNotifications::show(const DesktopNotice& notice) {
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
    // a new notice each time, no actions, the desktop's own time-out. The icon and the
    // desktop-entry hint name the installed zemora.desktop entry and its icon, so the desktop
    // shows the notice under the app's own mark (a desktop that finds neither shows none).
    const QString entry = QStringLiteral("zemora");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), entry}};
    notify.setArguments({appName_, 0U, entry, notice.title, notice.body, QStringList(), hints, -1});
    bus_.send(notify);
}
