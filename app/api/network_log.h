#pragma once

#include <QLoggingCategory>
#include <QString>

class QNetworkReply;

// Requests to the backend, the IP-echo service and the update server that got no usable
// answer: refused connections, failed TLS handshakes (a certificate that does not hold),
// time-outs, oversize replies.
Q_DECLARE_LOGGING_CATEGORY(networkLog)

// Logs the failure of `reply`: its method, its address without query, user or fragment, and
// why. Headers (the session token, the device id) and bodies are never logged.
void logRequestFailure(const QNetworkReply& reply, const QString& reason);
