/*
 * Passes a notice to the tray icon while that exists and is visible, and otherwise drops it.
 */
#include "app/tray_message_notifications.h"

TrayMessageNotifications::TrayMessageNotifications(QSystemTrayIcon* tray) : tray_(tray) {}

void TrayMessageNotifications::show(const DesktopNotice& notice) {
    if (tray_ && tray_->isVisible()) {
        tray_->showMessage(notice.title, notice.body, QSystemTrayIcon::Information);
    }
}
