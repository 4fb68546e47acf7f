/*
 * Runs the app with its desktop integration against a backend process and recorded desktop
 * services. A suite brings up the services and the backend, prepareAccount() fills a store through
 * the backend, and start() builds an app on that same store, so it needs a successful
 * prepareAccount() first. Waits go through QTest with time-outs, and a failed step is told by
 * false, null or an error text.
 */
#include "support/desktop_app.h"

#include <QDebug>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

#include "api/bff_client.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

DesktopApp::DesktopApp(MemorySecureStore& store, const QUrl& backend, const QStringList& languages)
    : AppWithEngine(store, backend, languages) {}

bool DesktopApp::start() {
    if (!host.load() || !QTest::qWaitForWindowExposed(host.window())) {
        qWarning("the window did not show");
        return false;
    }
    // Made only after load(), since it takes a reference to the loaded window. The quit callback
    // copies the engine's stop count at that moment, so a test can tell a stop asked for before
    // the quit from one after it. Without an engine it stores 0, while -1 means that no quit came.
    desktop = std::make_unique<DesktopIntegration>(providers.vpn(), providers.session(),
                                                   providers.update(), host.l10n(), *host.window(),
                                                   [this] {
                                                       ++quits;
                                                       stopsAtQuit = engine ? engine->stopCalls : 0;
                                                   });
    // The home screen can show before the account's status has arrived, so both are awaited, each
    // with its own 15 seconds.
    if (!QTest::qWaitFor([&] { return showing(QStringLiteral("homeTab")); }, 15000) ||
        !QTest::qWaitFor([&] { return providers.session().state().me.has_value(); }, 15000)) {
        qWarning().noquote() << "the home screen did not show:" << describe();
        return false;
    }
    return true;
}

bool DesktopApp::reportConnected(const QString& address) {
    if (!QTest::qWaitFor([&] { return engine && !engine->started.isEmpty(); }, 10000)) {
        return false;
    }
    // The stage is read right after the two reports with no waiting between, so the result is true
    // only if the state follows the engine's signal synchronously.
    engine->report(VpnStatus{VpnStage::verifying, {}, {}});
    engine->report(VpnStatus{VpnStage::connected, address, {}});
    return stage() == VpnStage::connected;
}

QString DesktopApp::describe() const {
    return QStringLiteral("stage %1; window %2; showing: %3")
        .arg(vpnStageName(stage()),
             host.window() && host.window()->isVisible() ? QStringLiteral("shown")
                                                         : QStringLiteral("hidden"),
             visibleTexts().join(QStringLiteral(" | ")));
}

DesktopSuite::DesktopSuite(bool withTray)
    : services_(withTray), backend_(std::make_unique<DevbackendProcess>()) {}

// Defaulted here because the header only forward-declares DevbackendProcess, and unique_ptr needs
// the complete type to delete it.
DesktopSuite::~DesktopSuite() = default;

QString DesktopSuite::startError() const {
    if (!services_.startError().isEmpty()) {
        return services_.startError();
    }
    return backend_->baseUrl().isEmpty() ? backend_->startError() : QString();
}

bool DesktopSuite::prepareAccount() {
    if (!runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject())).succeeded()) {
        return false;
    }
    // This destroys the previous store. An app from an earlier start() was handed a reference to
    // that one, so it should be gone before this runs again.
    store_ = std::make_unique<MemorySecureStore>();
    BffClient client(*store_, backend_->baseUrl());
    if (!runTask(client.loadToken()).succeeded()) {
        return false;
    }
    const auto created = runTask(client.createAccount());
    if (!created.succeeded() || !runTask(client.registerDevice()).succeeded()) {
        return false;
    }
    // Thirty days ahead, 2592000 seconds, so the account cannot run out during a test.
    const QJsonObject paid{{QStringLiteral("accountNumber"), created.value->accountNumber},
                           {QStringLiteral("expireInSec"), 30 * 24 * 3600}};
    return runTask(backend_->post(QStringLiteral("/test/account"), paid)).succeeded();
}

std::unique_ptr<DesktopApp> DesktopSuite::start(const QStringList& languages) {
    auto app = std::make_unique<DesktopApp>(*store_, backend_->baseUrl(), languages);
    return app->start() ? std::move(app) : nullptr;
}

bool DesktopSuite::focusElsewhere() {
    if (!elsewhere_) {
        elsewhere_ = std::make_unique<QRasterWindow>();
        elsewhere_->setTitle(QStringLiteral("another app"));
        elsewhere_->setGeometry(600, 0, 200, 200);
    }
    elsewhere_->show();
    elsewhere_->requestActivate();
    return QTest::qWaitForWindowActive(elsewhere_.get());
}

QStringList DesktopSuite::notices() const {
    QStringList lines;
    for (const auto& notification : services_.notifications()) {
        lines.append(notification.title + QStringLiteral(" | ") + notification.body);
    }
    return lines;
}
