#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include "api/service_models.h"
#include "core/followed.h"
#include "screens/servers_content.h"
#include "state/async_value.h"
#include "state/vpn_notifier.h"

// The servers screen's logic for QML: it follows the list of server locations and the VPN
// holder's choice, and lists one row per server in the order received, with its flag, city,
// country and whether it is the chosen one. Picking a row or the automatic card goes to the
// VPN holder, which keeps the choice for the next connection.
class ServersModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The app's list of server locations; the model starts its fetch.
    Q_PROPERTY(AsyncValueBase* source READ source WRITE setSource NOTIFY sourcesChanged)
    Q_PROPERTY(VpnNotifier* vpn READ vpn WRITE setVpn NOTIFY sourcesChanged)
    // The fetch runs, or failed and is retried on its own.
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // The retries are spent: the screen offers "Retry".
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY statusChanged)
    Q_PROPERTY(bool automaticSelected READ automaticSelected NOTIFY selectionChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        FlagRole,
        CityRole,
        CountryRole,
        SelectedRole,
    };

    explicit ServersModel(QObject* parent = nullptr);

    AsyncValueBase* source() const { return source_; }
    void setSource(AsyncValueBase* source);
    VpnNotifier* vpn() const { return vpn_; }
    void setVpn(VpnNotifier* vpn);

    bool loading() const;
    bool failed() const;
    bool loaded() const;
    bool automaticSelected() const { return content_.automaticSelected; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Each call is passed on, even for the card already chosen. Each answers whether the
    // running tunnel keeps another location until it is reconnected, which the screen says.
    Q_INVOKABLE bool selectAutomatic();
    Q_INVOKABLE bool select(int row);
    // Fetches the list again at once.
    Q_INVOKABLE void retry();

signals:
    void sourcesChanged();
    void statusChanged();
    void selectionChanged();

private:
    void reload();
    void reselect();
    AsyncValue<QList<ServerInfo>>* servers() const;

    Followed<AsyncValueBase> source_;
    Followed<VpnNotifier> vpn_;
    QList<ServerInfo> servers_;
    ServersContent content_;
};
