/*
 * Builds one warning line for a failed request: the verb and the address are taken from the reply
 * itself, and the caller adds only the reason.
 */
#include "api/network_log.h"

#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(networkLog, "zemora.network")

namespace {

QString methodOf(const QNetworkReply& reply) {
    switch (reply.operation()) {
        case QNetworkAccessManager::HeadOperation:
            return QStringLiteral("HEAD");
        case QNetworkAccessManager::GetOperation:
            return QStringLiteral("GET");
        case QNetworkAccessManager::PutOperation:
            return QStringLiteral("PUT");
        case QNetworkAccessManager::PostOperation:
            return QStringLiteral("POST");
        case QNetworkAccessManager::DeleteOperation:
            return QStringLiteral("DELETE");
        case QNetworkAccessManager::CustomOperation:
            // For a custom operation the verb is held as bytes in the request's attribute, not in
            // the operation value.
            return QString::fromLatin1(
                reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
        // Listed instead of a default label, so that a compiler can warn about an operation left
        // out.
        case QNetworkAccessManager::UnknownOperation:
            break;
    }
    return QStringLiteral("request");
}

}  // namespace

void logRequestFailure(const QNetworkReply& reply, const QString& reason) {
    const QUrl address =
        reply.url().adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // Without noquote() each QString would be logged in quotation marks with its special
    // characters escaped.
    qCWarning(networkLog).noquote()
        << methodOf(reply) << address.toDisplayString() << "failed:" << reason;
}
