#pragma once

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "support/failure_summary.h"

// What became of a coroutine run by runTask: its value, its failure, or neither when it
// did not finish within the time-out.
template <typename T>
class TaskOutcome {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    bool finished = false;
    std::optional<Value> value;
    std::exception_ptr error;

    bool succeeded() const { return finished && !error; }
    bool failed() const { return finished && error; }

    // For test messages: what happened, in one line.
    QString describe() const {
        if (!finished) {
            return QStringLiteral("did not finish in time");
        }
        return error ? QStringLiteral("failed: ") + failureSummary(error)
                     : QStringLiteral("succeeded");
    }
    // The failure's summary (see failureSummary), or "" when it did not fail.
    QString failure() const { return error ? failureSummary(error) : QString(); }

    // The failure as `E`, when it is one.
    template <typename E>
    std::optional<E> errorAs() const {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E& expected) {
            return expected;
        } catch (...) {
            return std::nullopt;
        }
    }
};

namespace detail {

template <typename T>
struct RunState {
    TaskOutcome<T> outcome;
    QEventLoop* loop = nullptr;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<RunState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            state->outcome.value.emplace();
        } else {
            state->outcome.value.emplace(co_await task);
        }
    } catch (...) {
        state->outcome.error = std::current_exception();
    }
    state->outcome.finished = true;
    if (state->loop) {
        state->loop->quit();
    }
}

}  // namespace detail

// Runs the event loop until `task` ends or `timeout` passes, and reports what became of it.
// Failures are caught, never thrown at the test.
template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    auto state = std::make_shared<detail::RunState<T>>();
    QCoro::Task<> collector = detail::collect(std::move(task), state);
    if (!state->outcome.finished) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    return state->outcome;
}

// For steps a case cannot go on without: runs `task` and answers its value, throwing its
// failure (or the time-out) as a std::runtime_error with what happened.
template <typename T>
T await(QCoro::Task<T> task) {
    auto outcome = runTask(std::move(task));
    if (!outcome.succeeded()) {
        throw std::runtime_error(outcome.describe().toStdString());
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome.value);
    }
}

// Runs a test body whose steps may throw (see await): an escaped exception becomes a
// failure of the current test function instead of ending the whole run.
template <typename Body>
void guarded(Body body) {
    try {
        body();
    } catch (const std::exception& error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
}
