#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>

#include "api/service_models.h"
#include "l10n/app_localizations.h"
#include "screens/devices_content.h"

class DevicesWatch;

// The devices screen's logic for QML: it follows the account's device list (a DevicesWatch,
// or a list given as `response`) and the active texts, and exposes which body shows
// (spinner, "Retry", the empty text or the list), the limit line, whether the "not on the
// list" card shows, and one row per device in the backend's order.
class DevicesScreenModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A DevicesResponse; anything else counts as no list yet.
    Q_PROPERTY(QVariant response READ response WRITE setResponse NOTIFY responseChanged)
    // The watch whose list, loads and failures the screen follows; its list becomes
    // `response`.
    Q_PROPERTY(DevicesWatch* watch READ watch WRITE setWatch NOTIFY watchChanged)
    Q_PROPERTY(AppLocalizations* texts READ texts WRITE setTexts NOTIFY textsChanged)
    // Whether this installation has a device id; taken from the app when made in QML.
    Q_PROPERTY(bool hasDeviceId READ hasDeviceId WRITE setHasDeviceId NOTIFY contentChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged)
    Q_PROPERTY(QString limitLine READ limitLine NOTIFY contentChanged)
    Q_PROPERTY(bool showNotListedCard READ showNotListedCard NOTIFY contentChanged)
    // Exactly one of these is true (see DevicesBody).
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY bodyChanged)
    Q_PROPERTY(bool showRetry READ showRetry NOTIFY bodyChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY bodyChanged)
    Q_PROPERTY(bool showList READ showList NOTIFY bodyChanged)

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
    DevicesWatch* watch() const { return watch_; }
    void setWatch(DevicesWatch* watch);
    AppLocalizations* texts() const { return texts_; }
    void setTexts(AppLocalizations* texts);
    bool hasDeviceId() const { return hasDeviceId_; }
    void setHasDeviceId(bool hasDeviceId);

    bool empty() const { return content_.empty; }
    QString limitLine() const { return content_.limitLine; }
    bool showNotListedCard() const { return content_.showNotListedCard; }
    DevicesBody body() const { return body_; }
    bool showSpinner() const { return body_ == DevicesBody::spinner; }
    bool showRetry() const { return body_ == DevicesBody::retry; }
    bool showEmpty() const { return body_ == DevicesBody::empty; }
    bool showList() const { return body_ == DevicesBody::list; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void responseChanged();
    void watchChanged();
    void bodyChanged();
    void textsChanged();
    void contentChanged();

private:
    void recompute();
    void followWatch();
    void setBody(DevicesBody body);

    DevicesResponse response_;
    QPointer<DevicesWatch> watch_;
    QMetaObject::Connection watchConnection_;
    DevicesBody body_ = DevicesBody::spinner;
    QPointer<AppLocalizations> texts_;
    bool hasDeviceId_ = false;
    DevicesContent content_;
    QList<DeviceRowContent> rows_;
};
