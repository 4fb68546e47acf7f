/*
 * Turns the fetched server list and the current choice into rows for the view. A change of the
 * list goes through reload, which resets the rows only if the servers differ; a change of the VPN
 * state goes through reselect, which touches only the marks. Choices made here go out to the VPN
 * holder and come back as its state change.
 */
#include "screens/servers_model.h"

#include "state/async_value.h"
#include "state/vpn_notifier.h"

ServersModel::ServersModel(QObject* parent) : QAbstractListModel(parent) {}

AsyncValue<QList<ServerInfo>>* ServersModel::servers() const {
    // Null when there is no source or when it holds another type; callers treat both as no list.
    return dynamic_cast<AsyncValue<QList<ServerInfo>>*>(source_.get());
}

void ServersModel::setSource(AsyncValueBase* source) {
    if (!source_.follow(source, &AsyncValueBase::changed, this, &ServersModel::reload)) {
        return;
    }
    emit sourcesChanged();
    // Shows what the source already holds before watching it; later results arrive through the
    // changed connection.
    reload();
    if (AsyncValue<QList<ServerInfo>>* list = servers()) {
        list->watch();
    }
}

void ServersModel::setVpn(VpnNotifier* vpn) {
    if (!vpn_.follow(vpn, &VpnNotifier::stateChanged, this, &ServersModel::reselect)) {
        return;
    }
    emit sourcesChanged();
    reselect();
}

bool ServersModel::loading() const {
    return source_ && source_->loading();
}

bool ServersModel::failed() const {
    // Loading wins over an error, so a failed fetch that is being retried does not count as
    // failed.
    return source_ && !source_->loading() && source_->hasError();
}

bool ServersModel::loaded() const {
    const AsyncValue<QList<ServerInfo>>* list = servers();
    return list && !list->loading() && !list->hasError() && list->value().has_value();
}

void ServersModel::reload() {
    const AsyncValue<QList<ServerInfo>>* list = servers();
    // A list without a value gives no rows.
    QList<ServerInfo> received = list && list->value() ? *list->value() : QList<ServerInfo>();
    // An equal list skips the reset, so a refetch with the same servers leaves the view
    // undisturbed; only the status is announced.
    if (received != servers_) {
        beginResetModel();
        servers_ = std::move(received);
        // Rebuilt within the same reset as servers_, because a row number indexes both lists.
        content_ = ServersContent::of(servers_, vpn_ ? vpn_->state().server : std::nullopt);
        endResetModel();
        emit selectionChanged();
    }
    emit statusChanged();
}

// Only the selection marks change: the rows stay, so the list keeps its place and the
// selected background animates.
void ServersModel::reselect() {
    const ServersContent next =
        ServersContent::of(servers_, vpn_ ? vpn_->state().server : std::nullopt);
    const bool automaticChanged = next.automaticSelected != content_.automaticSelected;
    // The new content is in place before any signal, since views answer dataChanged by reading
    // data again. Moving the choice from row 1 to row 3 signals just those two rows.
    const ServersContent previous = std::exchange(content_, next);
    for (qsizetype row = 0; row < content_.cards.size(); ++row) {
        if (previous.cards.value(row).selected != content_.cards[row].selected) {
            emit dataChanged(index(int(row)), index(int(row)), {SelectedRole});
        }
    }
    if (automaticChanged) {
        emit selectionChanged();
    }
}

int ServersModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(content_.cards.size());
}

QVariant ServersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= content_.cards.size()) {
        return {};
    }
    const ServerCardContent& card = content_.cards[index.row()];
    switch (role) {
        case IdRole:
            return card.id;
        case FlagRole:
            return card.flag;
        case CityRole:
        case Qt::DisplayRole:
            return card.city;
        case CountryRole:
            return card.country;
        case SelectedRole:
            return card.selected;
        default:
            return {};
    }
}

QHash<int, QByteArray> ServersModel::roleNames() const {
    return {{IdRole, "serverId"},
            {FlagRole, "flag"},
            {CityRole, "city"},
            {CountryRole, "country"},
            {SelectedRole, "selected"}};
}

bool ServersModel::selectAutomatic() {
    if (!vpn_) {
        return false;
    }
    // Asked before the choice is passed on, so the answer is judged against the state that the
    // choice is about to change.
    const bool reconnect = choiceNeedsReconnect(vpn_->state(), std::nullopt);
    vpn_->selectAutomaticInBackground();
    return reconnect;
}

bool ServersModel::select(int row) {
    // Rejects a row outside the current list, such as -1, before it is used as an index.
    if (!vpn_ || row < 0 || row >= servers_.size()) {
        return false;
    }
    const bool reconnect = choiceNeedsReconnect(vpn_->state(), servers_[row]);
    vpn_->selectServerInBackground(servers_[row]);
    return reconnect;
}

void ServersModel::retry() {
    if (AsyncValue<QList<ServerInfo>>* list = servers()) {
        list->invalidate();
    }
}
