#pragma once

#include <QNetworkReply>
#include <QObject>

// Deleter for owning a QNetworkReply (or any QObject) that may still have events queued.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Errors of the connection itself (no connection, reset, time-out, broken protocol): a
// reply that ended with one of them is not an answer, even when its status line came.
bool isTransportError(QNetworkReply::NetworkError error);
