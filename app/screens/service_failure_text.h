#pragma once

#include <QString>
#include <optional>

class AppLocalizations;

// The service's known failures as the user reads them: a text of their own in the user's
// language, with the service's own words kept below it for support. A connection's error
// that is not one of them is left to the caller.
struct ServiceFailureText {
    enum class Kind {
        // The service cannot be reached: how to install it, on this platform.
        notRunning,
        // The service has no tunnel program beside it.
        programMissing,
        // The service refused the tunnel configuration it was given.
        configRefused,
        // The tunnel program ended while the tunnel was meant to be up.
        tunnelStopped,
    };

    Kind kind;
    QString message;
    // The service's words, under a heading; empty when the message says it all.
    QString detail;

    static std::optional<ServiceFailureText> of(const QString& error,
                                                const AppLocalizations& texts);
};
