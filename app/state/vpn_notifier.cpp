#include "state/vpn_notifier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>

#include "api/bff_client.h"
#include "api/bff_exceptions.h"
#include "core/secure_store.h"
#include "vpn/vpn_engine.h"

namespace {

// The value is written as a one-element array and the brackets are cut off: DE becomes ["DE"], 6
// bytes, and the middle 4 are "DE" with its quotes.
QString jsonText(const QJsonValue& value) {
    // A value on its own, escaped as JSON: the writer takes only arrays and objects whole.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

VpnNotifier::VpnNotifier(VpnEngine& engine, BffClient& client, SecureStore& store, QObject* parent)
    : QObject(parent), engine_(engine), client_(client), store_(store) {
    // Connected to this object, so the subscription ends when the holder goes.
    QObject::connect(&engine_, &VpnEngine::statusChanged, this, &VpnNotifier::_onStatus);
    background_.own(_startUp());
}

QCoro::Task<> VpnNotifier::_startUp() {
    const QPointer<VpnNotifier> self(this);
    // The stored choice first: an adopted tunnel is shown with it.
    co_await _restoreSelection();
    if (!self) {
        co_return;
    }
    co_await _adopt();
    if (!self) {
        co_return;
    }
    startedUp_ = true;
    emit startedUpChanged();
}

QCoro::Task<> VpnNotifier::_adopt() {
    // Only while nothing has been asked for yet; a connect or disconnect decides otherwise.
    if (state_.stage != VpnStage::disconnected) {
        co_return;
    }
    // Its location is not told by the service; the stored choice is the best guess, since
    // the tunnel was brought up with the choice of the time and a later choice is stored too.
    _tunnelOnChosenServer();
    // The engine's events (verifying, then connected or noInternet) move the state on.
    co_await engine_.adopt();
}

void VpnNotifier::connectInBackground() {
    background_.own(connect());
}

void VpnNotifier::disconnectInBackground() {
    background_.own(disconnect());
}

void VpnNotifier::selectServerInBackground(const ServerInfo& server) {
    // selectServer takes its argument by value, so the coroutine keeps its own copy and the
    // caller's reference may end while the store is still writing.
    background_.own(selectServer(server));
}

void VpnNotifier::selectAutomaticInBackground() {
    background_.own(selectServer(std::nullopt));
}

void VpnNotifier::setAdblockInBackground(bool enabled) {
    background_.own(setAdblock(enabled));
}

QCoro::Task<> VpnNotifier::settled() {
    return background_.settled();
}

QString VpnNotifier::storedServer(const ServerInfo& server) {
    // Written by hand for the key order: the JSON writer sorts keys.
    return QStringLiteral("{\"id\":") + jsonText(server.id) + QStringLiteral(",\"country\":") +
           jsonText(server.country) + QStringLiteral(",\"city\":") + jsonText(server.city) +
           QStringLiteral(",\"protocols\":") +
           QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(server.protocols))
                                 .toJson(QJsonDocument::Compact)) +
           QLatin1Char('}');
}

// `failure` must not be null, since rethrowing a null pointer is undefined; `_fail` is called only
// after a test for that.
QString VpnNotifier::errorCode(std::exception_ptr failure) {
    try {
        // Rethrowing is how the type behind the pointer is found. The specific handlers must stay
        // above std::exception, or a general one could take their failures; a wait of 30 seconds
        // gives "throttled:30".
        std::rethrow_exception(failure);
    } catch (const NoNodesAvailableException&) {
        return QStringLiteral("no_nodes_available");
    } catch (const DeviceLimitReachedException&) {
        return QStringLiteral("device_limit_reached");
    } catch (const ThrottledException& throttled) {
        return QStringLiteral("throttled:") + QString::number(throttled.retryAfterSec());
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<> VpnNotifier::_restoreSelection() {
    // Turns null when the holder is destroyed. It lives in the coroutine's own frame, so it can be
    // read after a wait when the members no longer can.
    const QPointer<VpnNotifier> self(this);
    std::optional<QString> adblock;
    std::optional<QString> server;
    try {
        adblock = co_await store_.read(adblockEnabledKey);
        // The holder, and with it the store it was given, may be gone after any wait.
        if (!self) {
            co_return;
        }
        server = co_await store_.read(selectedServerKey);
    } catch (...) {
        // Unreadable storage leaves the defaults.
        co_return;
    }
    if (!self) {
        co_return;
    }
    bool serverInvalid = false;
    _restored(adblock, server, serverInvalid);
    if (serverInvalid) {
        try {
            co_await store_.remove(selectedServerKey);
        } catch (...) {
            // The next start tries again; the choice is automatic meanwhile.
        }
    }
}

// A plain function cannot wait on the store, so a stored server that cannot be used is reported
// through `serverInvalid`, and the coroutine removes it.
void VpnNotifier::_restored(std::optional<QString> adblock, std::optional<QString> server,
                            bool& serverInvalid) {
    // Only "1" turns the flag on; "0", a missing entry or other text leaves the default, off.
    if (adblock == QStringLiteral("1")) {
        _change({.adblockEnabled = true});
    }
    if (!server) {
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(server->toUtf8(), &parseError);
    // The text [] parses without error but is not an object, so it counts as invalid too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        serverInvalid = true;
        return;
    }
    try {
        _setState(withServer(state_, ServerInfo::fromJson(document.object(), selectedServerKey)));
    } catch (const std::exception&) {
        serverInvalid = true;
    }
}

QCoro::Task<> VpnNotifier::connect() {
    switch (state_.stage) {
        case VpnStage::connecting:
        case VpnStage::disconnecting:
            // An operation is under way.
        case VpnStage::connected:
        case VpnStage::verifying:
        case VpnStage::noInternet:
            // The tunnel is already up.
            co_return;
        case VpnStage::disconnected:
        case VpnStage::error:
            break;
    }
    // Set before the first wait: this is what turns away repeated taps.
    _change({.stage = VpnStage::connecting, .clearError = true});

    const QPointer<VpnNotifier> self(this);
    std::exception_ptr failure;
    try {
        std::optional<TunnelConfig> config;
        bool unregistered = false;
        try {
            _tunnelOnChosenServer();
            config = co_await client_.subscription(state_.adblockEnabled, _chosenLocation());
        } catch (const DeviceNotRegisteredException&) {
            unregistered = true;
        }
        if (unregistered) {
            co_await client_.registerDevice();
            _tunnelOnChosenServer();
            config = co_await client_.subscription(state_.adblockEnabled, _chosenLocation());
        }
        const bool ready = co_await engine_.prepare();
        if (!self) {
            co_return;
        }
        if (!ready) {
            _setStage(VpnStage::disconnected);
            co_return;
        }
        co_await engine_.start(*config);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        _fail(failure);
    }
}

QCoro::Task<> VpnNotifier::disconnect() {
    // Only `disconnected` returns early; from `error` or during a connection attempt the engine is
    // still told to stop.
    if (state_.stage == VpnStage::disconnected) {
        co_return;
    }
    _setStage(VpnStage::disconnecting);
    const QPointer<VpnNotifier> self(this);
    std::exception_ptr failure;
    try {
        // As with start, success sets no stage here; the engine's next event moves it on from
        // `disconnecting`.
        co_await engine_.stop();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        _fail(failure);
    }
}

QCoro::Task<> VpnNotifier::selectServer(std::optional<ServerInfo> server) {
    // Set before the write, so a connection begun while the store is busy already uses the new
    // choice.
    _setState(withServer(state_, server));
    try {
        if (server) {
            co_await store_.write(selectedServerKey, storedServer(*server));
        } else {
            // Automatic choice is stored as a missing entry, which `_restored` reads as no server.
            co_await store_.remove(selectedServerKey);
        }
    } catch (...) {
        // The choice holds for this run even when it could not be stored.
    }
}

QCoro::Task<> VpnNotifier::setAdblock(bool enabled) {
    _change({.adblockEnabled = enabled});
    try {
        co_await store_.write(adblockEnabledKey,
                              enabled ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
        // The flag holds for this run even when it could not be stored.
    }
}

void VpnNotifier::_onStatus(const VpnStatus& status) {
    VpnUiStateChange change;
    change.stage = status.stage;
    if (status.egressIp) {
        change.egressIp = status.egressIp;
    } else {
        // An empty field in the change would keep the old address, so an event without one has to
        // clear it explicitly.
        change.clearEgressIp = true;
    }
    if (status.stage == VpnStage::error) {
        change.error = status.message;
        // An error event without a message must also drop the text of an earlier error, which
        // would otherwise remain.
        change.clearError = !status.message;
    } else {
        change.clearError = true;
    }
    _change(change);
}

std::optional<QString> VpnNotifier::_chosenLocation() const {
    if (state_.server) {
        return state_.server->id;
    }
    return std::nullopt;
}

void VpnNotifier::_tunnelOnChosenServer() {
    _setState(withTunnelOnChosenServer(state_));
}

void VpnNotifier::_setState(const VpnUiState& state) {
    // The signal carries `state_` as it stands when the callback runs, not the argument.
    replaceState(state_, state, [this] { emit stateChanged(state_); });
}

void VpnNotifier::_change(const VpnUiStateChange& change) {
    _setState(state_.copyWith(change));
}

void VpnNotifier::_setStage(VpnStage stage) {
    _change({.stage = stage});
}

void VpnNotifier::_fail(std::exception_ptr failure) {
    _change({.stage = VpnStage::error, .error = errorCode(failure)});
}
