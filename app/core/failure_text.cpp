/*
 * Rethrows the stored exception to learn its type; the pointer must not be null.
 */
#include "core/failure_text.h"

QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
