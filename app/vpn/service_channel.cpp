#include "vpn/service_channel.h"

#include <qcoro/qcorofuture.h>

#include <QFuture>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPromise>
#include <QStringDecoder>
#include <exception>
#include <memory>
#include <thread>

#include "vpn/service_reply_error.h"
#include "vpn/windows_pipe.h"

namespace {

// What the worker hands back: the reply bytes or the failure, read once the future is done.
struct Exchange {
    std::string reply;
    std::exception_ptr failure;
};

}  // namespace

ServiceChannel::ServiceChannel(std::string pipeName, std::string serviceAccount)
    : pipeName_(std::move(pipeName)), serviceAccount_(std::move(serviceAccount)) {}

QCoro::Task<QJsonObject> ServiceChannel::rpc(std::string request) const {
    auto exchange = std::make_shared<Exchange>();
    QPromise<void> promise;
    QFuture<void> done = promise.future();
    promise.start();
    // A thread per exchange rather than a pool: a read has no time limit, and a hung
    // exchange must not hold back the next status check or a stop.
    std::thread([exchange, promise = std::move(promise), pipeName = pipeName_,
                 account = serviceAccount_, line = std::move(request)]() mutable {
        try {
            exchange->reply = zemora::rpcSync(pipeName, line, account);
        } catch (...) {
            exchange->failure = std::current_exception();
        }
        promise.finish();
    }).detach();
    co_await done;
    if (exchange->failure) {
        std::rethrow_exception(exchange->failure);
    }
    co_return decodeReply(exchange->reply);
}

QJsonObject ServiceChannel::decodeReply(std::string_view bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError()) {
        throw ServiceReplyError("the service's reply is not valid UTF-8");
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw ServiceReplyError("the service's reply is not JSON: " +
                                parseError.errorString().toStdString());
    }
    if (!document.isObject()) {
        throw ServiceReplyError("the service's reply is not a JSON object");
    }
    return document.object();
}
