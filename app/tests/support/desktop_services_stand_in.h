#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

// Stand-ins for what a desktop offers on the session bus: the notification service
// (org.freedesktop.Notifications), which records every Notify, and, when asked for, the tray
// host's watcher (org.kde.StatusNotifierWatcher), which records the tray icons that register
// with it. Qt's tray asks the watcher whether a tray exists before it makes its first icon,
// and remembers the answer for the rest of the process: make this first.
//
// They answer on a connection and a thread of their own, so that the app's blocking calls to
// them (Qt asks the watcher synchronously) do not wait on the test's thread.
class DesktopServicesStandIn {
public:
    struct Notification {
        QString appName;
        QString title;
        QString body;
        // The icon and the "desktop-entry" hint: what a desktop finds the app's mark by.
        QString icon;
        QString desktopEntry;
    };

    explicit DesktopServicesStandIn(bool withTray);
    ~DesktopServicesStandIn();
    DesktopServicesStandIn(const DesktopServicesStandIn&) = delete;
    DesktopServicesStandIn& operator=(const DesktopServicesStandIn&) = delete;

    // Empty when both services were registered.
    const QString& startError() const { return startError_; }

    // Every notification shown so far, oldest first.
    QList<Notification> notifications() const;
    // The bus names of the tray icons registered so far.
    QStringList trayItems() const;

    // Shared with the objects that answer on the bus.
    struct Record {
        mutable QMutex mutex;
        QList<Notification> notifications;
        QStringList trayItems;
    };

private:
    QString connectionName_;
    QDBusConnection bus_;
    QThread thread_;
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
    std::unique_ptr<QObject> notificationService_;
    std::unique_ptr<QObject> trayWatcher_;
    QString startError_;
};
