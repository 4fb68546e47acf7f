/*
 * Keeps the entries in a hash and checks each coroutine operation against a list of planned
 * failures before touching them. The direct accessors skip that check.
 */
#include "support/memory_secure_store.h"

#include "core/secure_store_error.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    throwIfFailing(Operation::read, key);
    co_return value(key);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value) {
    // Checked before the insert, so a failed write leaves the old value in place.
    throwIfFailing(Operation::write, key);
    values_.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key) {
    throwIfFailing(Operation::remove, key);
    values_.remove(key);
    co_return;
}

std::optional<QString> MemorySecureStore::value(const QString& key) const {
    const auto found = values_.constFind(key);
    if (found == values_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void MemorySecureStore::fail(Operation operation, std::exception_ptr error, const QString& key) {
    failures_.append({operation, key, std::move(error)});
}

void MemorySecureStore::failWithCode(Operation operation, const QString& code, const QString& key) {
    fail(operation,
         std::make_exception_ptr(SecureStoreError(code, QStringLiteral("failure made by a test"))),
         key);
}

void MemorySecureStore::throwIfFailing(Operation operation, const QString& key) const {
    // The first matching entry wins: after a failure for all keys, a later one for a single key
    // has no effect. Entries stay until clearFailures().
    for (const Failure& failure : failures_) {
        if (failure.operation == operation && (failure.key.isEmpty() || failure.key == key)) {
            std::rethrow_exception(failure.error);
        }
    }
}
