#pragma once

#include "core/secure_store.h"

namespace QKeychain {
class Job;
}

// The product's secure store: the Windows credential store or the Secret Service on Linux,
// through QtKeychain. The library's plaintext fallback stays off: when no protected store
// is available, the operations fail instead of writing credentials to a settings file.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("zemora"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};
