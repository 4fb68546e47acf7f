#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>
#include <optional>
#include <string>

// The failure of a backend request that its operation does not map to an exception of its
// own: an HTTP status outside 200-299, or no reply at all (no connection, time-out).
class BffHttpError : public std::exception {
public:
    // A reply arrived with a failing status; `body` is the decoded reply body.
    BffHttpError(int statusCode, QJsonValue body);
    // No reply arrived; `reason` says why (for the text form only).
    explicit BffHttpError(QString reason);

    // Absent when no reply arrived.
    const std::optional<int>& statusCode() const { return statusCode_; }
    // Absent exactly when the status is.
    const std::optional<QJsonValue>& body() const { return body_; }

    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::optional<int> statusCode_;
    std::optional<QJsonValue> body_;
    std::string text_;
};
