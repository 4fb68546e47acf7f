#pragma once

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/clock.h"
#include "state/qml_value.h"

// The part of an asynchronous value that views watch: whether it is loading and whether it
// failed. The retry policy is the same for every value.
class AsyncValueBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    // The value as QML reads it (see toQmlValue); undefined while there is none.
    Q_PROPERTY(QVariant value READ qmlValue NOTIFY changed)

public:
    static constexpr int maxRetries = 10;
    static constexpr std::chrono::milliseconds firstRetryDelay{200};
    static constexpr std::chrono::milliseconds maxRetryDelay{6400};
    // The wait before retry number `retry` (0-based): 200 ms doubled each time, at most 6.4 s.
    static std::chrono::milliseconds retryDelay(int retry);
    // A fault in the program (std::logic_error) is published at once: running it again
    // would fail the same way.
    static bool worthRetrying(std::exception_ptr failure);

    bool loading() const { return loading_; }
    bool hasError() const { return error_ != nullptr; }
    std::exception_ptr error() const { return error_; }
    QString errorText() const;
    virtual bool hasValue() const = 0;
    virtual QVariant qmlValue() const = 0;

    // Starts the computation the first time it is read; later reads change nothing.
    virtual void watch() = 0;
    // Computes the value again at once, abandoning a computation or a retry under way.
    Q_INVOKABLE virtual void invalidate() = 0;
    // The views' "Retry": the same as invalidate.
    Q_INVOKABLE void retry() { invalidate(); }

signals:
    void changed();

protected:
    explicit AsyncValueBase(QObject* parent) : QObject(parent) {}

    bool loading_ = false;
    std::exception_ptr error_;
};

// A value computed asynchronously on first read, then kept. A failing computation is run
// again on its own, at most maxRetries times in the value's life, staying in the loading
// state meanwhile; only when the retries are spent is the failure published. invalidate()
// computes it again at once.
template <typename T>
class AsyncValue final : public AsyncValueBase {
public:
    using Compute = std::function<QCoro::Task<T>()>;

    AsyncValue(Compute compute, Clock& clock, QObject* parent = nullptr)
        : AsyncValueBase(parent), compute_(std::move(compute)), clock_(clock) {}

    void watch() override {
        if (!started_) {
            invalidate();
        }
    }
    const std::optional<T>& value() const { return value_; }
    bool hasValue() const override { return value_.has_value(); }
    QVariant qmlValue() const override { return value_ ? toQmlValue(*value_) : QVariant(); }

    void invalidate() override {
        started_ = true;
        run(++generation_);
    }

private:
    QCoro::Task<> run(std::uint64_t generation) {
        const QPointer<AsyncValueBase> self(this);
        publishLoading();
        while (true) {
            std::optional<T> result;
            std::exception_ptr failure;
            try {
                result.emplace(co_await compute_());
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self || generation != generation_) {
                co_return;
            }
            if (!failure) {
                publishValue(std::move(*result));
                co_return;
            }
            if (retriesUsed_ >= maxRetries || !worthRetrying(failure)) {
                publishFailure(failure);
                co_return;
            }
            const std::chrono::milliseconds wait = retryDelay(retriesUsed_);
            ++retriesUsed_;
            co_await clock_.delay(wait);
            if (!self || generation != generation_) {
                co_return;
            }
        }
    }

    void publishLoading() {
        if (loading_ && !error_) {
            return;
        }
        loading_ = true;
        error_ = nullptr;
        emit changed();
    }
    void publishValue(T value) {
        value_ = std::move(value);
        loading_ = false;
        error_ = nullptr;
        emit changed();
    }
    void publishFailure(std::exception_ptr failure) {
        loading_ = false;
        error_ = failure;
        emit changed();
    }

    Compute compute_;
    Clock& clock_;
    std::optional<T> value_;
    bool started_ = false;
    int retriesUsed_ = 0;
    std::uint64_t generation_ = 0;
};
