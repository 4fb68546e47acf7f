/*
 * Answers D-Bus calls for notifications and, on request, for a tray watcher, and keeps what was
 * sent. The two exported objects live on a thread of their own and write into one shared record,
 * which the test's thread reads through copying getters, so its mutex guards each access. Set-up
 * goes from connection to thread to objects to bus names, and the destructor withdraws the names
 * before it ends the thread.
 */
#include "support/desktop_services_stand_in.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QMutexLocker>
#include <QVariantMap>

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// org.freedesktop.Notifications, as far as an app uses it.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationService(std::shared_ptr<DesktopServicesStandIn::Record> record)
        : record_(std::move(record)) {}

public slots:
    // QtDBus matches an incoming call against the slot's parameter types, so their order and types
    // are the wire signature and must stay, even for the arguments that go unused.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(actions);
        Q_UNUSED(expireTimeout);
        const QMutexLocker lock(&record_->mutex);
        // An absent "desktop-entry" hint is recorded as an empty string.
        record_->notifications.append({appName, summary, body, appIcon,
                                       hints.value(QStringLiteral("desktop-entry")).toString()});
        // A replacing call gets its own id back, though the record still grows by one entry.
        // Otherwise the new count is the id: the third call returns 3, and 0, which stands for
        // "replaces nothing", is not handed out.
        return replacesId != 0 ? replacesId : uint(record_->notifications.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint id) { Q_UNUSED(id); }
    // QtDBus sends non-const reference parameters as further output values after the return value,
    // so the reply carries name, vendor, version and specification version in that order.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Zemora tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("notification stand-in");
    }

private:
    std::shared_ptr<DesktopServicesStandIn::Record> record_;
};

// org.kde.StatusNotifierWatcher with a host registered: what a tray on the desktop provides.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit TrayWatcher(std::shared_ptr<DesktopServicesStandIn::Record> record)
        : record_(std::move(record)) {}

    QStringList registeredItems() const {
        const QMutexLocker lock(&record_->mutex);
        return record_->trayItems;
    }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        const QMutexLocker lock(&record_->mutex);
        record_->trayItems.append(service);
    }
    void RegisterStatusNotifierHost(const QString& service) { Q_UNUSED(service); }

private:
    std::shared_ptr<DesktopServicesStandIn::Record> record_;
};

// The object is exported before the name is claimed, so a client that sees the name appear finds
// the object already there. The error text is written only on failure.
bool publish(QDBusConnection& bus, const QString& service, const QString& path, QObject* object,
             QString& error) {
    if (!bus.registerObject(
            path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        error = QStringLiteral("cannot export ") + path + QStringLiteral(": ") +
                bus.lastError().message();
        return false;
    }
    if (!bus.registerService(service)) {
        error = QStringLiteral("cannot own ") + service + QStringLiteral(": ") +
                bus.lastError().message();
        return false;
    }
    return true;
}

}  // namespace

DesktopServicesStandIn::DesktopServicesStandIn(bool withTray)
    : connectionName_(QStringLiteral("zemora-desktop-stand-in")),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {
    // Without a bus the thread is never started and both objects stay null. The destructor copes
    // with that, as quitting and waiting for an unstarted thread return at once.
    if (!bus_.isConnected()) {
        startError_ = QStringLiteral("no session bus: ") + bus_.lastError().message();
        return;
    }
    thread_.setObjectName(QStringLiteral("desktop stand-in"));
    thread_.start();
    notificationService_ = std::make_unique<NotificationService>(record_);
    // Moved before it is published, so that even the first call runs on the other thread.
    notificationService_->moveToThread(&thread_);
    if (!publish(bus_, notificationsService, notificationsPath, notificationService_.get(),
                 startError_)) {
        return;
    }
    if (withTray) {
        trayWatcher_ = std::make_unique<TrayWatcher>(record_);
        trayWatcher_->moveToThread(&thread_);
        publish(bus_, watcherService, watcherPath, trayWatcher_.get(), startError_);
    }
}

DesktopServicesStandIn::~DesktopServicesStandIn() {
    // The names and objects are withdrawn while the thread still runs, so no further calls are
    // routed to objects about to be deleted.
    if (bus_.isConnected()) {
        bus_.unregisterService(notificationsService);
        bus_.unregisterService(watcherService);
        bus_.unregisterObject(notificationsPath);
        bus_.unregisterObject(watcherPath);
    }
    thread_.quit();
    thread_.wait();
    // Deleted on this thread once theirs has ended.
    notificationService_.reset();
    trayWatcher_.reset();
    // Frees the connection's name, so that a later instance opens a new connection instead of
    // getting this one back.
    QDBusConnection::disconnectFromBus(connectionName_);
}

QList<DesktopServicesStandIn::Notification> DesktopServicesStandIn::notifications() const {
    const QMutexLocker lock(&record_->mutex);
    return record_->notifications;
}

QStringList DesktopServicesStandIn::trayItems() const {
    const QMutexLocker lock(&record_->mutex);
    return record_->trayItems;
}

#include "desktop_services_stand_in.moc"
