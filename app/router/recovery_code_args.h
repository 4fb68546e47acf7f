#pragma once

#include <QMetaType>
#include <QString>

#include "api/account_models.h"

// What the recovery e-mail screen hands to the code screen as the navigation's extra value:
// the trimmed address and the backend's reply to the request for a code.
struct RecoveryCodeArgs {
    QString email;
    OtpStart otp;

    friend bool operator==(const RecoveryCodeArgs&, const RecoveryCodeArgs&) = default;
};
Q_DECLARE_METATYPE(RecoveryCodeArgs)
