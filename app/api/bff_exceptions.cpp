/*
 * Builds the what() text of the exceptions that carry data, and keeps the value itself where there
 * is an accessor, so callers need not parse the text: 30 seconds reads
 * "ThrottledException(retryAfterSec: 30)".
 */
#include "api/bff_exceptions.h"

ThrottledException::ThrottledException(int retryAfterSec)
    : BffException(QStringLiteral("ThrottledException(retryAfterSec: %1)").arg(retryAfterSec)),
      retryAfterSec_(retryAfterSec) {}

OtpThrottledException::OtpThrottledException(int retryAfterSec)
    : BffException(QStringLiteral("OtpThrottledException(retryAfterSec: %1)").arg(retryAfterSec)),
      retryAfterSec_(retryAfterSec) {}

OtpInvalidCodeException::OtpInvalidCodeException(int attemptsLeft)
    : BffException(QStringLiteral("OtpInvalidCodeException(attemptsLeft: %1)").arg(attemptsLeft)),
      attemptsLeft_(attemptsLeft) {}

// The base class is initialised before message_, so the text is built while message still holds
// its value; the move empties it only afterwards.
SecureStorageUnavailableException::SecureStorageUnavailableException(QString message)
    : BffException(QStringLiteral("SecureStorageUnavailableException: ") + message),
      message_(std::move(message)) {}

MalformedReplyException::MalformedReplyException(const QString& problem)
    : BffException(QStringLiteral("Malformed reply from the backend: ") + problem) {}
