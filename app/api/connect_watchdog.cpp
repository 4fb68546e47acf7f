/*
 * Ties a single-shot timer to the signals of a reply: whichever comes first, a sign of connection
 * or the time-out, decides whether the request goes on.
 */
#include "api/connect_watchdog.h"

#include <QNetworkReply>

ConnectWatchdog::ConnectWatchdog(QNetworkReply* reply, std::chrono::milliseconds timeout) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, reply, [this, reply] {
        // Set before abort(), which makes the reply emit finished, so that handlers of that signal
        // already see fired() as true.
        fired_ = true;
        reply->abort();
    });
    const auto connected = [this] { timer_.stop(); };
    QObject::connect(reply, &QNetworkReply::requestSent, &timer_, connected);
    QObject::connect(reply, &QNetworkReply::encrypted, &timer_, connected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer_, connected);
    QObject::connect(reply, &QNetworkReply::readyRead, &timer_, connected);
    QObject::connect(reply, &QNetworkReply::finished, &timer_, connected);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &timer_, [this](qint64 sent, qint64) {
        // A progress report of 0 bytes does not prove a connection.
        if (sent > 0) {
            timer_.stop();
        }
    });
    timer_.start(timeout);
}
