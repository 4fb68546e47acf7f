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
    // a new notice each time, no actions, the desktop's own time-out.
    notify.setArguments(
        {appName_, 0U, QString(), notice.title, notice.body, QStringList(), QVariantMap(), -1});
    bus_.send(notify);
}
