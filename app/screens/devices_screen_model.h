#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>

#include "api/service_models.h"
#include "l10n/app_localizations.h"
#include "screens/devices_content.h"

// The devices screen's logic for QML: it takes the account's device list (the value of a
// DevicesWatch) and the active texts, and exposes the limit line, whether the "not on the
// list" card shows, and one row per device in the backend's order.
class DevicesScreenModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A DevicesResponse; anything else counts as no list yet.
    Q_PROPERTY(QVariant response READ response WRITE setResponse NOTIFY responseChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    // Whether this installation has a device id; taken from the app when made in QML.
    Q_PROPERTY(bool hasDeviceId READ hasDeviceId WRITE setHasDeviceId NOTIFY contentChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY contentChanged)
    Q_PROPERTY(bool showNotListedCard READ showNotListedCard NOTIFY contentChanged)

public:
    enum Role {
        DeviceIdRole = Qt::UserRole + 1,
        NameRole,
        ThisDeviceRole,
        DatesRole,
        RemovalMessageRole,
    };

    explicit DevicesScreenModel(QObject* parent = nullptr);

    QVariant response() const { return QVariant::fromValue(response_); }
    void setResponse(const QVariant& response);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    bool hasDeviceId() const { return hasDeviceId_; }
    void setHasDeviceId(bool hasDeviceId);

    bool empty() const { return content_.empty; }
    QString limitLine() const { return content_.limitLine; }
    bool showNotListedCard() const { return content_.showNotListedCard; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void responseChanged();
    void textsChanged();
    void contentChanged();

private:
    void recompute();

    DevicesResponse response_;
    QPointer<AppLocalizations> texts_;
    bool hasDeviceId_ = false;
    DevicesContent content_;
    QList<DeviceRowContent> rows_;
};
