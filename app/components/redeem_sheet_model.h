#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

#include "core/input_formatters.h"

// The redeem sheet's code field: every edit is run through the prepaid-code formatter (up to
// 16 letters and digits, upper case, in groups of four joined by "-"), and the code is
// complete, so the sheet may send it, at exactly 16 of them.
class RedeemSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The field's text as shown, hyphens included; this is what is sent.
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY codeChanged)

public:
    using QObject::QObject;

    const QString& code() const { return code_; }
    bool complete() const;

    // Takes what the field holds after an edit and answers what it shows instead (the caret
    // belongs at its end).
    Q_INVOKABLE QString edit(const QString& fieldText);

signals:
    void codeChanged();

private:
    GroupedInputFormatter formatter_ = redeemCodeInputFormatter();
    QString code_;
};
