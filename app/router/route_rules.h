#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "state/session_state.h"

// The app's locations and which of them the session's state allows. Pure functions, so the
// rules can be checked case by case without a window.
namespace Routes {

inline const QString splash = QStringLiteral("/");
inline const QString welcome = QStringLiteral("/welcome");
inline const QString login = QStringLiteral("/login");
inline const QString recovery = QStringLiteral("/recovery");
inline const QString recoveryCode = QStringLiteral("/recovery/code");
inline const QString reveal = QStringLiteral("/reveal");
inline const QString app = QStringLiteral("/app");
inline const QString appEmail = QStringLiteral("/app/email");
inline const QString appDevices = QStringLiteral("/app/devices");

// Every route, each a whole path; there is no nesting.
const QStringList& all();
bool exists(const QString& location);

// Where the session's state sends a navigation to `location`, or none when it may stay.
// While the start-up check runs or the store has failed only the splash screen may show;
// signed-in users skip the splash, welcome and login screens; signed-out users reach only
// the onboarding screens.
std::optional<QString> globalRedirect(const SessionState& session, const QString& location);

// The route's own redirect: the recovery code screen needs the arguments the e-mail screen
// gives it, so a visit without them (a typed location, say) goes back to the e-mail screen.
std::optional<QString> routeRedirect(const QString& location, const QVariant& extra);

// Where the back action of an onboarding screen leads when it was reached by replacing the
// location, as the onboarding screens move on from the welcome screen: log-in goes back to
// welcome, the e-mail recovery screen to log-in (its way in), the code screen to the e-mail
// screen. None for every other location.
std::optional<QString> backFrom(const QString& location);

}  // namespace Routes
