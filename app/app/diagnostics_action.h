#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include "state/background_work.h"

class AppLog;
class VpnEngine;

// "Copy diagnostics" of the account screen: asks the service how it is, puts the report for
// support (DiagnosticsReport) on the clipboard, and then says `copied`. Finds the app's
// engine and log through its QML engine when the view is complete; C++ hands them over with
// `use`.
class DiagnosticsAction : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit DiagnosticsAction(QObject* parent = nullptr);
    ~DiagnosticsAction() override;

    // `log` may be none: the report then says the app keeps no log.
    void use(VpnEngine& engine, AppLog* log);

    bool busy() const { return busy_; }
    // False while a copy is under way.
    Q_INVOKABLE bool copy();

    // The report as it goes on the clipboard.
    QCoro::Task<QString> report();
    QCoro::Task<> settled() { return work_.settled(); }

    // How many of the app's last log lines go into the report.
    static constexpr int logLines = 60;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void busyChanged();
    void copied();

private:
    QCoro::Task<> _copy();

    QPointer<VpnEngine> engine_;
    AppLog* log_ = nullptr;
    bool busy_ = false;
    BackgroundWork work_;
};
