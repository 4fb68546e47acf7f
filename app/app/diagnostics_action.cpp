/*
 * Collects a support report and puts it on the clipboard from a coroutine, so the event loop keeps
 * running while the service answers. The engine and log come from the QML engine's scope on
 * completion or from a direct `use`; without an engine `copy` refuses. `copy` raises `busy_` and
 * hands `_copy` to `work_`, which `settled` waits on; `_copy` awaits `report` and lowers the flag.
 */
#include "app/diagnostics_action.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>

#include "app/app_scope.h"
#include "app/diagnostics_report.h"
#include "core/app_log.h"
#include "state/app_version.h"
#include "state/providers.h"
#include "vpn/vpn_engine.h"

DiagnosticsAction::DiagnosticsAction(QObject* parent) : QObject(parent) {}

DiagnosticsAction::~DiagnosticsAction() = default;

void DiagnosticsAction::use(VpnEngine& engine, AppLog* log) {
    engine_ = &engine;
    log_ = log;
}

void DiagnosticsAction::componentComplete() {
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        use(scope->providers().vpnEngine(), scope->appLog());
    }
}

bool DiagnosticsAction::copy() {
    if (busy_ || !engine_) {
        return false;
    }
    busy_ = true;
    emit busyChanged();
    work_.own(_copy());
    return true;
}

QCoro::Task<QString> DiagnosticsAction::report() {
    // This object may be destroyed during the await, so the guard is tested before another member
    // is read.
    const QPointer<DiagnosticsAction> self(this);
    DiagnosticsReport report{.appVersion = appVersionText(appInfoOfThisBuild()),
                             .platform = DiagnosticsReport::thisPlatform(),
                             .service = QStringLiteral("not asked"),
                             .logLines = {}};
    if (engine_) {
        report.service = co_await engine_->serviceReport();
    }
    if (!self) {
        co_return QString();
    }
    if (log_) {
        report.logLines = log_->recentLines(logLines);
        co_return report.text(log_->scrubber());
    }
    report.logLines = {QStringLiteral("(this run keeps no log)")};
    co_return report.text(LogScrubber());
}

QCoro::Task<> DiagnosticsAction::_copy() {
    const QPointer<DiagnosticsAction> self(this);
    const QString text = co_await report();
    if (!self) {
        co_return;
    }
    QGuiApplication::clipboard()->setText(text);
    // Lowered before either signal, so a handler of `copied` can start another copy.
    busy_ = false;
    emit busyChanged();
    emit copied();
}
