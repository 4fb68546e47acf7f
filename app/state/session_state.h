#pragma once

#include <QtQml/qqmlregistration.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

#include "api/account_models.h"

// The user's session as the router and the screens see it; replaced whole on every change.
struct SessionState {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool bootstrapping MEMBER bootstrapping)
    Q_PROPERTY(bool authenticated MEMBER authenticated)
    Q_PROPERTY(bool hasMe READ hasMe)
    // An empty record (status unknown) when there is none.
    Q_PROPERTY(Me me READ meOrEmpty)
    Q_PROPERTY(bool hasAccountNumber READ hasAccountNumber)
    // Empty when there is none.
    Q_PROPERTY(QString accountNumber READ accountNumberOrEmpty)
    Q_PROPERTY(bool hasStorageError READ hasStorageError)
    // Empty when there is none.
    Q_PROPERTY(QString storageError READ storageErrorOrEmpty)

public:
    // The start-up check is running; the router keeps the splash screen up.
    bool bootstrapping = true;
    // A session is held: the app shows the main screens.
    bool authenticated = false;
    // The last account status; none when signed out or the backend was not reachable.
    std::optional<Me> me = std::nullopt;
    // The account number as the backend client stores it (16 digits, no spaces).
    std::optional<QString> accountNumber = std::nullopt;
    // Set only when the secure store failed at start; the splash screen shows it.
    std::optional<QString> storageError = std::nullopt;

    bool hasMe() const { return me.has_value(); }
    Me meOrEmpty() const { return me.value_or(Me{}); }
    bool hasAccountNumber() const { return accountNumber.has_value(); }
    QString accountNumberOrEmpty() const { return accountNumber.value_or(QString()); }
    bool hasStorageError() const { return storageError.has_value(); }
    QString storageErrorOrEmpty() const { return storageError.value_or(QString()); }

    // The record a new holder starts with, and `retryBootstrap` goes back to.
    static SessionState start() { return {}; }
    static SessionState signedOut() {
        SessionState state;
        state.bootstrapping = false;
        return state;
    }

    friend bool operator==(const SessionState&, const SessionState&) = default;
};
Q_DECLARE_METATYPE(SessionState)
