/*
 * Decides from the session and the location alone where a navigation may end. The targets of
 * globalRedirect are themselves allowed in the state that chose them, so its redirects settle
 * after one step.
 */
#include "router/route_rules.h"

#include "router/recovery_code_args.h"

namespace Routes {

// AppRouter refuses a location that is not listed here, so a new route constant must be added too.
const QStringList& all() {
    static const QStringList routes{splash, welcome, login,    recovery,  recoveryCode,
                                    reveal, app,     appEmail, appDevices};
    return routes;
}

bool exists(const QString& location) {
    return all().contains(location);
}

namespace {

bool isOnboarding(const QString& location) {
    return location == welcome || location.startsWith(login) || location.startsWith(recovery);
}

}  // namespace

std::optional<QString> globalRedirect(const SessionState& session, const QString& location) {
    // This comes before the sign-in test, so the splash screen holds even when authenticated is
    // already set.
    if (session.bootstrapping || session.storageError) {
        return location == splash ? std::nullopt : std::optional<QString>(splash);
    }
    if (session.authenticated) {
        const bool entry = location == splash || location == welcome || location.startsWith(login);
        return entry ? std::optional<QString>(app) : std::nullopt;
    }
    return isOnboarding(location) ? std::nullopt : std::optional<QString>(welcome);
}

std::optional<QString> routeRedirect(const QString& location, const QVariant& extra) {
    // The type must match exactly; an empty extra value also leads back to the e-mail screen.
    if (location == recoveryCode && extra.metaType() != QMetaType::fromType<RecoveryCodeArgs>()) {
        return recovery;
    }
    return std::nullopt;
}

std::optional<QString> backFrom(const QString& location) {
    if (location == login) {
        return welcome;
    }
    if (location == recovery) {
        return login;
    }
    if (location == recoveryCode) {
        return recovery;
    }
    return std::nullopt;
}

}  // namespace Routes
