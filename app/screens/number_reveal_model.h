#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/followed.h"
#include "state/session_notifier.h"
#include "state/session_state.h"

// What the number reveal screen shows of the session: the account number as stored (16
// digits) and grouped by four for reading.
struct NumberRevealContent {
    bool hasNumber = false;
    QString number;
    QString groupedNumber;

    static NumberRevealContent of(const SessionState& session);
};

// The reveal screen's logic for QML: follows the session holder; `copy` puts the number
// without spaces on the clipboard.
class NumberRevealModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionNotifier* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool hasNumber READ hasNumber NOTIFY contentChanged)
    Q_PROPERTY(QString number READ number NOTIFY contentChanged)
    Q_PROPERTY(QString groupedNumber READ groupedNumber NOTIFY contentChanged)

public:
    explicit NumberRevealModel(QObject* parent = nullptr);

    SessionNotifier* session() const { return session_; }
    void setSession(SessionNotifier* session);

    bool hasNumber() const { return content_.hasNumber; }
    const QString& number() const { return content_.number; }
    const QString& groupedNumber() const { return content_.groupedNumber; }

    // Whether there was a number to put on the clipboard.
    Q_INVOKABLE bool copy() const;

signals:
    void sessionChanged();
    void contentChanged();

private:
    void recompute();

    Followed<SessionNotifier> session_;
    NumberRevealContent content_;
};
