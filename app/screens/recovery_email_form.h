#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariant>

class AppLocalizations;

// The recovery e-mail screen's rules: which addresses are sent, and what the code screen
// is given once the backend has mailed a code.
class RecoveryEmailForm : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The address as it is sent: without surrounding white space.
    Q_INVOKABLE QString address(const QString& fieldText) const;
    // The error line for an address that does not have the shape of one ("Invalid email"),
    // or "" when it may be sent. Nothing is sent after an error.
    Q_INVOKABLE QString addressError(const QString& fieldText, AppLocalizations* texts) const;
    // The extra value of the move to the code screen: a RecoveryCodeArgs of the trimmed
    // address and the backend's reply (an OtpStart); an empty value when `otpStart` is not one.
    Q_INVOKABLE QVariant codeArgs(const QString& fieldText, const QVariant& otpStart) const;
};
