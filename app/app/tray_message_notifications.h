#pragma once

#include <QPointer>
#include <QSystemTrayIcon>

#include "app/desktop_notifications.h"

// Notifications as the tray icon's balloon message: what Windows shows for a tray app.
class TrayMessageNotifications final : public DesktopNotifications {
public:
    explicit TrayMessageNotifications(QSystemTrayIcon* tray);

    void show(const DesktopNotice& notice) override;

private:
    QPointer<QSystemTrayIcon> tray_;
};
