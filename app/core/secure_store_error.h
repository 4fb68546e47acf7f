#pragma once

#include <QString>
#include <stdexcept>

// A failure reported by the platform's secure store. `code` names the kind of failure
// ("AccessDenied", "NoBackendAvailable", ...) and is what the app shows the user;
// `detail` is the store's own explanation, for the log.
class SecureStoreError : public std::runtime_error {
public:
    SecureStoreError(QString code, QString detail);

    const QString& code() const { return code_; }
    const QString& detail() const { return detail_; }

private:
    QString code_;
    QString detail_;
};
