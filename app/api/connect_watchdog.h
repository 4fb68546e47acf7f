#pragma once

#include <QTimer>
#include <chrono>

class QNetworkReply;

// Aborts a request whose connection to the server is not made within the connect
// time-out. Qt's own transfer time-out covers only the silence of a reply under way, so
// the wait for the connection needs a timer of its own, stopped by the first sign that
// the connection stands (the request went out, or anything came back).
class ConnectWatchdog {
public:
    ConnectWatchdog(QNetworkReply* reply, std::chrono::milliseconds timeout);
    ConnectWatchdog(const ConnectWatchdog&) = delete;
    ConnectWatchdog& operator=(const ConnectWatchdog&) = delete;

    // Whether the watchdog aborted the request.
    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};
