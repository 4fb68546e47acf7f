/*
 * Feeds a QML list view with device rows and the texts around them. Setters ignore an unchanged
 * value; a new list, new texts or a new device id flag goes through recompute, which rebuilds
 * content_ and rows_ within one model reset. Changes of the watch arrive in followWatch, which
 * stores the list first and then derives the body from it.
 */
#include "screens/devices_screen_model.h"

#include <QQmlEngine>
#include <QSysInfo>

#include "api/bff_client.h"
#include "app/app_scope.h"
#include "app/devices_watch.h"

DevicesScreenModel::DevicesScreenModel(QObject* parent) : QAbstractListModel(parent) {}

void DevicesScreenModel::componentComplete() {
    // Runs after QML has assigned the initial properties, so the scope's answer replaces a
    // hasDeviceId set there; without a scope that value stays.
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        setHasDeviceId(scope->backend().deviceId().has_value());
    }
}

void DevicesScreenModel::setResponse(const QVariant& response) {
    const DevicesResponse next = response.canConvert<DevicesResponse>()
                                     ? response.value<DevicesResponse>()
                                     : DevicesResponse{};
    if (next == response_) {
        return;
    }
    response_ = next;
    emit responseChanged();
    recompute();
}

void DevicesScreenModel::setWatch(DevicesWatch* watch) {
    if (watch_ == watch) {
        return;
    }
    // Without this, a later change of the former watch would still call followWatch.
    QObject::disconnect(watchConnection_);
    watch_ = watch;
    if (watch_) {
        watchConnection_ =
            connect(watch_, &DevicesWatch::changed, this, &DevicesScreenModel::followWatch);
    }
    emit watchChanged();
    // The signal reports only later changes, so the new watch's present state is read here. With a
    // null watch the last list and body stay.
    followWatch();
}

// Read at once from the watch, which has changed as a whole, so that the body never sees
// half of a change (a reload's loading flag without its cleared failure, say).
void DevicesScreenModel::followWatch() {
    if (!watch_) {
        return;
    }
    // Must come before setBody, whose empty flag is read from response_: with the old empty list,
    // a newly loaded list of two devices would show the empty text.
    setResponse(watch_->value());
    setBody(devicesBodyAfter(body_, DevicesLoad{.loading = watch_->loading(),
                                                .failed = watch_->hasError(),
                                                .hasValue = watch_->hasValue(),
                                                .empty = response_.devices.isEmpty()}));
}

void DevicesScreenModel::setBody(DevicesBody body) {
    if (body_ == body) {
        return;
    }
    body_ = body;
    emit bodyChanged();
}

void DevicesScreenModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit textsChanged();
    recompute();
}

void DevicesScreenModel::setHasDeviceId(bool hasDeviceId) {
    if (hasDeviceId_ == hasDeviceId) {
        return;
    }
    hasDeviceId_ = hasDeviceId;
    // contentChanged, emitted in recompute, is also the notification for hasDeviceId.
    recompute();
}

int DevicesScreenModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(response_.devices.size());
}

QVariant DevicesScreenModel::data(const QModelIndex& index, int role) const {
    // Both lists are checked because rows_ is empty while there are no texts: three devices then
    // give rowCount 3, but data returns an empty value for each.
    if (!index.isValid() || index.row() >= response_.devices.size() ||
        index.row() >= rows_.size()) {
        return {};
    }
    const DeviceInfo& device = response_.devices.at(index.row());
    const DeviceRowContent& row = rows_.at(index.row());
    switch (role) {
        case DeviceIdRole:
            return device.id;
        case NameRole:
            return row.name;
        case ThisDeviceRole:
            return device.thisDevice;
        case DatesRole:
            return row.dates;
        case RemovalMessageRole:
            return row.removalMessage;
        default:
            return {};
    }
}

QHash<int, QByteArray> DevicesScreenModel::roleNames() const {
    return {{DeviceIdRole, "deviceId"},
            {NameRole, "name"},
            {ThisDeviceRole, "thisDevice"},
            {DatesRole, "dates"},
            {RemovalMessageRole, "removalMessage"}};
}

void DevicesScreenModel::recompute() {
    beginResetModel();
    rows_.clear();
    if (texts_) {
        content_ = DevicesContent::of(response_, hasDeviceId_, *texts_);
        for (const DeviceInfo& device : response_.devices) {
            rows_ << DeviceRowContent::of(device, QSysInfo::machineHostName(), *texts_);
        }
    } else {
        content_ = {};
    }
    endResetModel();
    emit contentChanged();
}
