#pragma once

#include <QString>
#include <exception>
#include <string>

// The typed failures of the backend operations: one type per meaning that a screen or a
// state holder reacts to. Each carries at most one value; its text form names the type
// and that value.
class BffException : public std::exception {
public:
    const char* what() const noexcept override { return text_.c_str(); }

protected:
    explicit BffException(const QString& text) : text_(text.toStdString()) {}

private:
    std::string text_;
};

// Too many requests; try again after `retryAfterSec` seconds.
class ThrottledException : public BffException {
public:
    explicit ThrottledException(int retryAfterSec);
    int retryAfterSec() const { return retryAfterSec_; }

private:
    int retryAfterSec_;
};

// Too many codes asked for; a new code may be asked for after `retryAfterSec` seconds.
class OtpThrottledException : public BffException {
public:
    explicit OtpThrottledException(int retryAfterSec);
    int retryAfterSec() const { return retryAfterSec_; }

private:
    int retryAfterSec_;
};

class OtpInvalidCodeException : public BffException {
public:
    explicit OtpInvalidCodeException(int attemptsLeft);
    int attemptsLeft() const { return attemptsLeft_; }

private:
    int attemptsLeft_;
};

// The failures that carry nothing but their meaning; the text form is the type name.
class OtpExpiredException : public BffException {
public:
    OtpExpiredException() : BffException(QStringLiteral("OtpExpiredException")) {}
};

class OtpTooManyAttemptsException : public BffException {
public:
    OtpTooManyAttemptsException() : BffException(QStringLiteral("OtpTooManyAttemptsException")) {}
};

class InvalidAccountNumberException : public BffException {
public:
    InvalidAccountNumberException()
        : BffException(QStringLiteral("InvalidAccountNumberException")) {}
};

class AccountDisabledException : public BffException {
public:
    AccountDisabledException() : BffException(QStringLiteral("AccountDisabledException")) {}
};

class DeviceLimitReachedException : public BffException {
public:
    DeviceLimitReachedException() : BffException(QStringLiteral("DeviceLimitReachedException")) {}
};

class DeviceNotRegisteredException : public BffException {
public:
    DeviceNotRegisteredException() : BffException(QStringLiteral("DeviceNotRegisteredException")) {}
};

class NoNodesAvailableException : public BffException {
public:
    NoNodesAvailableException() : BffException(QStringLiteral("NoNodesAvailableException")) {}
};

class FreePlanUnavailableException : public BffException {
public:
    FreePlanUnavailableException() : BffException(QStringLiteral("FreePlanUnavailableException")) {}
};

class RedeemInvalidCodeException : public BffException {
public:
    RedeemInvalidCodeException() : BffException(QStringLiteral("RedeemInvalidCodeException")) {}
};

class RedeemAlreadyUsedException : public BffException {
public:
    RedeemAlreadyUsedException() : BffException(QStringLiteral("RedeemAlreadyUsedException")) {}
};

// The secure store failed while the identity was loaded at start. `message` is the
// store's error code, which the splash screen shows.
class SecureStorageUnavailableException : public BffException {
public:
    explicit SecureStorageUnavailableException(QString message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A successful reply that does not have the shape the operation needs (a required key
// missing or of the wrong type, a time that does not parse).
class MalformedReplyException : public BffException {
public:
    explicit MalformedReplyException(const QString& problem);
};
