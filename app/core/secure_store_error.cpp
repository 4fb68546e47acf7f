/*
 * Builds the exception text as "code: detail", or the code alone without detail. The base is
 * initialised first, so describe reads both strings before they are moved.
 */
#include "core/secure_store_error.h"

namespace {

std::string describe(const QString& code, const QString& detail) {
    if (detail.isEmpty()) {
        return code.toStdString();
    }
    return (code + QStringLiteral(": ") + detail).toStdString();
}

}  // namespace

SecureStoreError::SecureStoreError(QString code, QString detail)
    : std::runtime_error(describe(code, detail)),
      code_(std::move(code)),
      detail_(std::move(detail)) {}
