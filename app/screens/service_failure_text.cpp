#include "screens/service_failure_text.h"

#include "l10n/app_localizations.h"
#include "vpn/service_install_hint.h"
#include "vpn/windows_pipe_failures.h"

namespace {

// How the engine words the service's answers: a refusal is "Bad state: " and the service's
// reason; a tunnel found down is "the tunnel stopped" and its last output lines.
const QString refusalPrefix = QStringLiteral("Bad state: ");
const QString tunnelStopped = QStringLiteral("the tunnel stopped");
// The service's reasons: a missing program is "<program> not found beside the service: …";
// a configuration outside what it accepts is "unsafe config: …" (or not JSON at all).
const QString programMissing = QStringLiteral(" not found beside the service");
const QString configRefused = QStringLiteral("unsafe config");

QString detailOf(const QString& error, const AppLocalizations& texts) {
    return texts.serviceFailureDetail() + QLatin1Char('\n') + error;
}

std::optional<ServiceFailureText::Kind> kindOf(const QString& error) {
    using Kind = ServiceFailureText::Kind;
    if (error == QString::fromStdString(zemora::serviceNotRunningText())) {
        return Kind::notRunning;
    }
    if (error == tunnelStopped || error.startsWith(tunnelStopped + QLatin1Char('\n'))) {
        return Kind::tunnelStopped;
    }
    if (!error.startsWith(refusalPrefix)) {
        return std::nullopt;
    }
    const QStringView reason = QStringView(error).mid(refusalPrefix.size());
    if (reason.startsWith(configRefused)) {
        return Kind::configRefused;
    }
    // The program's name comes first; only a reason of this one shape counts.
    const qsizetype missingAt = reason.indexOf(programMissing);
    if (missingAt > 0 && !reason.left(missingAt).contains(QLatin1Char(' '))) {
        return Kind::programMissing;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ServiceFailureText> ServiceFailureText::of(const QString& error,
                                                         const AppLocalizations& texts) {
    const std::optional<Kind> kind = kindOf(error);
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
        case Kind::notRunning: {
            const zemora::ServiceInstallHint hint = zemora::serviceInstallHint();
            const QString command = QString::fromUtf8(hint.command);
            return ServiceFailureText{*kind,
                                      hint.fromElevatedPrompt
                                          ? texts.serviceNotRunningElevated(command)
                                          : texts.serviceNotRunningTerminal(command),
                                      QString()};
        }
        case Kind::programMissing:
            return ServiceFailureText{*kind, texts.tunnelProgramMissing(), detailOf(error, texts)};
        case Kind::configRefused:
            return ServiceFailureText{*kind, texts.tunnelConfigRefused(), detailOf(error, texts)};
        case Kind::tunnelStopped:
            return ServiceFailureText{*kind, texts.tunnelStoppedUnexpectedly(),
                                      detailOf(error, texts)};
    }
    return std::nullopt;
}
