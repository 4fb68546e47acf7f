/*
 * Turns requests to start, stop or adopt a tunnel into calls on the service, and tells listeners
 * the outcome through statusChanged. A successful start or adopt leaves a coroutine running that
 * nobody awaits: it probes the egress address in a loop and, during longer waits, asks the service
 * whether the tunnel still runs. The coroutines share generation_: a run remembers the number it
 * was given, and once the counter has moved on it ends without reporting. That is why the number
 * is compared again after a suspension, before anything is emitted.
 */
#include "vpn/vpn_engine_windows.h"

#include <algorithm>
#include <exception>

#include "core/failure_text.h"
#include "vpn/service_unavailable_exception.h"
#include "vpn/windows_pipe_failures.h"

WindowsVpnEngine::WindowsVpnEngine(ZemoraService service, EgressProbe probe, Clock& clock,
                                   QObject* parent)
    : VpnEngine(parent), service_(std::move(service)), probe_(std::move(probe)), clock_(clock) {}

// Doubles the wait from 5 s and caps it at 30 s: 0, 1 and 2 earlier failures give 5, 10 and 20,
// and from 3 on the 40 is cut to 30. Limiting the exponent keeps the shift from overflowing
// however long the outage lasts.
std::chrono::seconds WindowsVpnEngine::noInternetWait(int failures) {
    const int exponent = std::min(failures, 3);
    return std::chrono::seconds(std::min(5 * (1 << exponent), 30));
}

// Results of co_await are bound to a name before they are tested: GCC 12 miscompiles a
// co_await inside an if condition whose branch leaves the coroutine.

QCoro::Task<bool> WindowsVpnEngine::prepare() {
    const bool reachable = co_await service_.reachable();
    if (!reachable) {
        // Whatever the channel's own error was, the user needs to know how to install it.
        throw zemora::serviceNotRunning();
    }
    co_return true;
}

QCoro::Task<> WindowsVpnEngine::start(TunnelConfig config) {
    _emit(VpnStage::connecting);
    stopping_ = false;
    std::exception_ptr failure;
    try {
        co_await service_.start(config);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        _emit(VpnStage::error, std::nullopt, failureText(failure));
        co_return;
    }
    // Taken only after the service has accepted, so a failed start leaves the counter as it was.
    const Generation run = ++generation_;
    // Not awaited: start completes as soon as the service has accepted the request.
    _verify(run);
}

QCoro::Task<> WindowsVpnEngine::stop() {
    // Moved on before the service is asked, so a probe or wait still pending finds itself outdated
    // and cannot report over the stages emitted here.
    ++generation_;
    stopping_ = true;
    _emit(VpnStage::disconnecting);
    std::exception_ptr failure;
    try {
        co_await service_.stop();
    } catch (...) {
        failure = std::current_exception();
    }
    stopping_ = false;
    if (failure) {
        _emit(VpnStage::error, std::nullopt, failureText(failure));
        co_return;
    }
    _emit(VpnStage::disconnected);
}

// Turns an exception into a value: the result is empty exactly when failure is set, so callers
// test failure before they dereference the status. The reference must outlive the coroutine, which
// holds because callers await it at once with a local of their own.
QCoro::Task<std::optional<ServiceStatus>> WindowsVpnEngine::_askStatus(
    std::exception_ptr& failure) {
    try {
        ServiceStatus status = co_await service_.status();
        co_return status;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> WindowsVpnEngine::adopt() {
    // Remembered so that a change during the status request can be noticed afterwards.
    const Generation before = generation_;
    std::exception_ptr failure;
    const std::optional<ServiceStatus> status = co_await _askStatus(failure);
    if (failure) {
        // No service, or one that does not answer: nothing to adopt. A connect reports why.
        co_return false;
    }
    // A start or a stop asked for meanwhile decides what the tunnel does.
    if (generation_ != before || !status->running) {
        co_return false;
    }
    const Generation run = ++generation_;
    stopping_ = false;
    // The program runs already, so there is no start-up to wait for: straight to verifying.
    _watch(run);
    co_return true;
}

QCoro::Task<QString> WindowsVpnEngine::serviceReport() {
    std::exception_ptr failure;
    const std::optional<ServiceStatus> status = co_await _askStatus(failure);
    if (failure) {
        co_return QStringLiteral("not reachable: ") + failureText(failure);
    }
    QString report =
        status->running ? QStringLiteral("tunnel running") : QStringLiteral("no tunnel running");
    for (const QString& line : status->log) {
        report += QStringLiteral("\n  ") + line;
    }
    co_return report;
}

QCoro::Task<> WindowsVpnEngine::_verify(Generation generation) {
    co_await clock_.delay(startupWait);
    if (generation_ != generation) {
        co_return;
    }
    const bool alive = co_await _checkLiveness(generation);
    if (!alive) {
        co_return;
    }
    co_await _watch(generation);
}

QCoro::Task<> WindowsVpnEngine::_watch(Generation generation) {
    _emit(VpnStage::verifying);
    int failures = 0;
    while (generation_ == generation) {
        const std::optional<QString> address = co_await probe_.probe();
        if (generation_ != generation) {
            co_return;
        }
        if (!address) {
            _emit(VpnStage::noInternet);
            const std::chrono::seconds wait = noInternetWait(failures);
            ++failures;
            const bool goOn = co_await _watchedWait(wait, generation);
            if (!goOn) {
                co_return;
            }
        } else {
            _emit(VpnStage::connected, address);
            const bool goOn = co_await _watchedWait(reprobeInterval, generation);
            if (!goOn) {
                co_return;
            }
            // Reached only after a full wait while connected, so the next outage starts again at 5
            // s.
            failures = 0;
        }
    }
}

// Waits in one-second steps, so a changed generation is noticed within about a second. The count
// starts at zero on every call, so a wait that ends before livenessInterval is reached never asks
// the service. True means the caller's run is still current.
QCoro::Task<bool> WindowsVpnEngine::_watchedWait(std::chrono::milliseconds duration,
                                                 Generation generation) {
    const std::chrono::milliseconds end = clock_.now() + duration;
    int seconds = 0;
    while (clock_.now() < end && generation_ == generation) {
        co_await clock_.delay(std::chrono::seconds(1));
        ++seconds;
        if (seconds % livenessInterval.count() == 0 && generation_ == generation) {
            const bool alive = co_await _checkLiveness(generation);
            if (!alive) {
                co_return false;
            }
        }
    }
    co_return generation_ == generation;
}

QCoro::Task<bool> WindowsVpnEngine::_checkLiveness(Generation generation) {
    std::exception_ptr failure;
    const std::optional<ServiceStatus> status = co_await _askStatus(failure);
    if (failure) {
        if (generation_ == generation) {
            // Ends the run, so the error stays the last stage it reports.
            ++generation_;
            _emit(VpnStage::error, std::nullopt, failureText(failure));
        }
        co_return false;
    }
    if (generation_ != generation) {
        co_return false;
    }
    if (status->running) {
        co_return true;
    }
    ++generation_;
    if (stopping_) {
        co_return false;
    }
    QString message = QStringLiteral("the tunnel stopped");
    if (!status->log.isEmpty()) {
        message += QLatin1Char('\n') + status->log.join(QLatin1Char('\n'));
    }
    _emit(VpnStage::error, std::nullopt, message);
    co_return false;
}

void WindowsVpnEngine::_emit(VpnStage stage, std::optional<QString> egressIp,
                             std::optional<QString> message) {
    emit statusChanged(VpnStatus{stage, std::move(egressIp), std::move(message)});
}
