#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

// The short messages of the app's snack bar. Any view (or the C++ behind one) posts a text;
// the root view shows each in turn at the bottom of the window, so that a message outlives
// the screen or sheet that posted it (a sheet that closes as it succeeds, a screen that pops).
class SnackBarMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("One per app; read it as App.snackBar")
    // The text posted last; empty before the first.
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY posted)

public:
    using QObject::QObject;

    const QString& lastMessage() const { return lastMessage_; }

    Q_INVOKABLE void show(const QString& message);

signals:
    void posted(const QString& message);

private:
    QString lastMessage_;
};
