#pragma once

#include <memory>

#include "app/desktop_notice.h"

class QSystemTrayIcon;

// The desktop's notification area, as the app reaches it on its platform.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Shows the notice without waiting for the desktop; a desktop that has no notification
    // area leaves it unseen.
    virtual void show(const DesktopNotice& notice) = 0;

    // The platform's own: freedesktop.org notifications over the session bus on Linux, the
    // tray icon's balloon on Windows (`tray` may be none where the desktop has no tray).
    static std::unique_ptr<DesktopNotifications> forPlatform(QSystemTrayIcon* tray);
};
