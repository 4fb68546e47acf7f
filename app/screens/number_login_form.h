#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

// The number log-in screen's rules: what it sends and when it may send it. The field's own
// formatter keeps only digits, grouped by spaces.
class NumberLoginForm : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // The field's text with every space removed: the number that is sent.
    Q_INVOKABLE QString digits(const QString& fieldText) const;
    // Signing in needs exactly 16 characters and no request under way.
    Q_INVOKABLE bool canSubmit(const QString& fieldText, bool busy) const;

    static constexpr int numberLength = 16;
};
