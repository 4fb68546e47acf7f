/*
 * Keeps the language choice in memory and in the secure store. The constructor starts `_load`,
 * while `set` publishes first and stores afterwards, so views need not wait for the store. Both go
 * through `publish`, which signals only a real change.
 */
#include "state/locale_controller.h"

#include <QPointer>

#include "core/secure_store.h"

LocaleController::LocaleController(SecureStore& store, QObject* parent)
    : QObject(parent), store_(store) {
    background_.own(_load());
}

void LocaleController::setLanguage(const QString& languageCode) {
    // Passed as parameters, not captures: a coroutine copies its parameters into its frame, while
    // captures would end with the temporary lambda.
    background_.own([](LocaleController* self, std::optional<QString> code) -> QCoro::Task<> {
        try {
            co_await self->set(std::move(code));
        } catch (...) {
            // The choice was published; only storing it failed.
        }
    }(this, languageCode.isEmpty() ? std::nullopt : std::optional<QString>(languageCode)));
}

QCoro::Task<> LocaleController::_load() {
    const QPointer<LocaleController> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await store_.read(localeOverrideKey);
    } catch (...) {
        // An unreadable store leaves the system language.
    }
    // The holder may have been destroyed during the read, so no member is touched before this
    // check.
    if (!self) {
        co_return;
    }
    loaded_ = true;
    if (stored && !chosenDuringLoad_) {
        publish(stored);
    }
}

QCoro::Task<> LocaleController::set(std::optional<QString> languageCode) {
    if (!loaded_) {
        chosenDuringLoad_ = true;
    }
    publish(languageCode);
    if (languageCode) {
        co_await store_.write(localeOverrideKey, *languageCode);
    } else {
        co_await store_.remove(localeOverrideKey);
    }
}

void LocaleController::publish(std::optional<QString> languageCode) {
    if (languageCode == locale_) {
        return;
    }
    locale_ = std::move(languageCode);
    emit localeChanged();
}
