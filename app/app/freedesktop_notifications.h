#pragma once

#include <QDBusConnection>
#include <QString>

#include "app/desktop_notifications.h"

// Notifications through the freedesktop.org notification service
// (org.freedesktop.Notifications on the session bus), which every Linux desktop provides.
// Calls are sent without waiting for the answer: the app's one event loop never blocks on
// the desktop.
class FreedesktopNotifications final : public DesktopNotifications {
public:
    FreedesktopNotifications(QDBusConnection bus, QString appName);

    void show(const DesktopNotice& notice) override;

    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

private:
    QDBusConnection bus_;
    QString appName_;
};
