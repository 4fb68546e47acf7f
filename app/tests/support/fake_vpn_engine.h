/*
 * Counts or stores each request and answers from public fields that the test sets beforehand. No
 * request changes the tunnel's status by itself: a test that starts the engine must also call
 * report() to have listeners see a stage.
 */
#pragma once

#include <QJsonObject>
#include <QList>
#include <exception>

#include "vpn/vpn_engine.h"

// An engine that only records what it is asked and reports what the test tells it to.
class FakeVpnEngine final : public VpnEngine {
public:
    QCoro::Task<bool> prepare() override {
        ++prepareCalls;
        // The call is counted before it fails, and the exception reaches whoever awaits the task.
        if (prepareFailure) {
            std::rethrow_exception(prepareFailure);
        }
        co_return prepareAnswer;
    }
    QCoro::Task<> start(TunnelConfig config) override {
        started.append(config);
        co_return;
    }
    QCoro::Task<> stop() override {
        ++stopCalls;
        if (stopFailure) {
            std::rethrow_exception(stopFailure);
        }
        co_return;
    }

    QCoro::Task<bool> adopt() override {
        ++adoptCalls;
        co_return adoptAnswer;
    }

    QCoro::Task<QString> serviceReport() override { co_return serviceReportText; }

    void report(const VpnStatus& status) { emit statusChanged(status); }

    bool prepareAnswer = true;
    // Null means success; once set, a failure repeats on every call until the test resets it.
    std::exception_ptr prepareFailure;
    std::exception_ptr stopFailure;
    bool adoptAnswer = false;
    QString serviceReportText = QStringLiteral("tunnel running");
    int adoptCalls = 0;
    int prepareCalls = 0;
    int stopCalls = 0;
    QList<TunnelConfig> started;
};
