/*
 * Notices go out over the session bus under the application's name; the tray icon argument is not
 * used.
 */
#include <QCoreApplication>
#include <QDBusConnection>

#include "app/desktop_notifications.h"
#include "app/freedesktop_notifications.h"

std::unique_ptr<DesktopNotifications> DesktopNotifications::forPlatform(QSystemTrayIcon*) {
    return std::make_unique<FreedesktopNotifications>(QDBusConnection::sessionBus(),
                                                      QCoreApplication::applicationName());
}
