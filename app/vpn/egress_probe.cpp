#include "vpn/egress_probe.h"

#include <qcoro/qcoronetworkreply.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <memory>

#include "api/network_log.h"
#include "api/reply_helpers.h"
#include "core/bounded_reply_body.h"
#include "core/extra_trust.h"

EgressProbe::EgressProbe(QUrl ipEchoUrl, std::chrono::milliseconds timeout,
                         QList<QSslCertificate> extraTrustedCertificates)
    : ipEchoUrl_(std::move(ipEchoUrl)),
      timeout_(timeout),
      extraTrustedCertificates_(std::move(extraTrustedCertificates)) {}

QCoro::Task<std::optional<QString>> EgressProbe::probe() const {
    // A client of its own for each probe: connections kept from before the tunnel came up
    // (or went down) would take the old route. Both it and the reply go from the event
    // loop: the probe may end inside a signal of its reply (an abort for its size), where
    // neither may be deleted under the signal.
    const std::unique_ptr<QNetworkAccessManager, DeleteLater> network(new QNetworkAccessManager);
    network->setAutoDeleteReplies(false);
    QNetworkRequest request(ipEchoUrl_);
    request.setTransferTimeout(int(timeout_.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    trustAlso(request, extraTrustedCertificates_);
    // Nothing inflated (see BffClient::send).
    request.setRawHeader("Accept-Encoding", "identity");
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    BoundedReplyBody body(reply.get(), maxAnswerBytes);
    co_await reply.get();
    if (body.exceeded()) {
        logRequestFailure(*reply, QStringLiteral("the answer is longer than %1")
                                      .arg(BoundedReplyBody::describe(maxAnswerBytes)));
        co_return std::nullopt;
    }
    // Errors below 200 are the transport's (refused, timed out, aborted); from 200 on Qt
    // names HTTP statuses, whose body is still the answer.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed =
        (error != QNetworkReply::NoError && error < 200) || error == QNetworkReply::ProtocolFailure;
    if (transportFailed || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) {
        logRequestFailure(*reply, reply->errorString());
        co_return std::nullopt;
    }
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString address = QString(decoder.decode(body.take())).trimmed();
    if (decoder.hasError() || address.isEmpty()) {
        co_return std::nullopt;
    }
    co_return address;
}
