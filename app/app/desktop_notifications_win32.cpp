/*
 * Notices go through the given tray icon, passed on even when null.
 */
#include "app/desktop_notifications.h"
#include "app/tray_message_notifications.h"

std::unique_ptr<DesktopNotifications> DesktopNotifications::forPlatform(QSystemTrayIcon* tray) {
    return std::make_unique<TrayMessageNotifications>(tray);
}
