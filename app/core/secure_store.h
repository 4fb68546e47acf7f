#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

// The platform's per-user protected key-value store for small texts (credentials, the
// device id, the user's choices). Every operation is asynchronous because the platform
// stores answer asynchronously.
//
// A failure of the store itself is a SecureStoreError carrying the store's error code, so
// that callers can tell it apart from any other failure and show that code.
class SecureStore {
public:
    virtual ~SecureStore();

    // The text stored under `key`, or none when nothing is stored there.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;

protected:
    SecureStore() = default;
    SecureStore(const SecureStore&) = default;
    SecureStore& operator=(const SecureStore&) = default;
};
