#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <exception>

#include "core/secure_store.h"

// A secure store in memory for tests. Its content can be seeded and inspected directly,
// and each operation can be made to fail, for one key or for all.
class MemorySecureStore final : public SecureStore {
public:
    enum class Operation { read, write, remove };

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Direct access, never failing.
    void set(const QString& key, const QString& value) { values_.insert(key, value); }
    std::optional<QString> value(const QString& key) const;

    // From now on `operation` on `key` (every key when empty) throws `error`.
    void fail(Operation operation, std::exception_ptr error, const QString& key = {});
    // The same with the store's own failure carrying `code`.
    void failWithCode(Operation operation, const QString& code, const QString& key = {});
    void clearFailures() { failures_.clear(); }

private:
    struct Failure {
        Operation operation;
        QString key;
        std::exception_ptr error;
    };
    void throwIfFailing(Operation operation, const QString& key) const;

    QHash<QString, QString> values_;
    QList<Failure> failures_;
};
