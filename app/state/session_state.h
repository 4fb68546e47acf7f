#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

#include "api/account_models.h"

// The user's session as the router and the screens see it; replaced whole on every change.
struct SessionState {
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
