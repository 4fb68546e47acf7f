/*
 * Assembles the app on a real keyring store and system clock, with its configuration pointed at a
 * given backend.
 */
#include "support/running_app.h"

#include <QRandomGenerator>

#include "router/app_router.h"
#include "state/session_notifier.h"

// Members are built in the order the header declares them. The providers use the store and the
// clock, and the host uses the providers, so that order must stay.
RunningApp::RunningApp(const QString& service, const QUrl& backend, const QStringList& languages)
    : store(service), providers(store, clock, configFor(backend)), host(providers, languages) {}

AppConfig RunningApp::configFor(const QUrl& backend) {
    AppConfig config = AppConfig::builtIn();
    config.bffBaseUrl = backend;
    config.ipEchoUrl = backend.resolved(QUrl(QStringLiteral("/ip")));
    return config;
}

QString RunningApp::describe() {
    const SessionState& state = providers.session().state();
    return QStringLiteral(
               "at %1; bootstrapping %2, authenticated %3, storage error '%4'; "
               "showing: %5")
        .arg(providers.router().location())
        .arg(state.bootstrapping)
        .arg(state.authenticated)
        .arg(state.storageError.value_or(QString()))
        .arg(visibleTexts().join(QStringLiteral(" | ")));
}

QString RunningApp::freshService() {
    // Padded to eight hex digits: 255 becomes 000000ff.
    return QStringLiteral("zemora-app-test-%1")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}
