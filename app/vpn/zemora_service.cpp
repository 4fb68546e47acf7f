/*
 * Turns each operation on the service into one JSON request over channel_ and interprets the
 * object that comes back. Start and stop share one acceptance check, which throws on a refusal;
 * status parses its reply into a ServiceStatus, and reachable reduces that same exchange to yes or
 * no. Nothing but the channel is kept between calls.
 */
#include "vpn/zemora_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <exception>
#include <string_view>

#include "vpn/service_reply_error.h"
#include "vpn/service_unavailable_exception.h"

namespace {

// Only the JSON value true accepts: a missing "ok", the text "true" or the number 1 counts as a
// refusal and throws.
void requireAccepted(const QJsonObject& reply, const QString& refusal) {
    if (reply.value(QStringLiteral("ok")) == QJsonValue(true)) {
        return;
    }
    const QJsonValue error = reply.value(QStringLiteral("error"));
    // A reason that is present but not text is still shown, in its JSON form, rather than
    // being replaced by the generic refusal.
    if (error.isUndefined() || error.isNull()) {
        throw ServiceStateError(refusal);
    }
    if (error.isString()) {
        throw ServiceStateError(error.toString());
    }
    // A JSON document's top level is built from an array or object, so the value is wrapped and
    // the brackets are cut off again: 42 becomes [42], then 42.
    throw ServiceStateError(
        QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact))
            .mid(1)
            .chopped(1));
}

}  // namespace

ServiceStatus ServiceStatus::fromReply(const QJsonObject& reply) {
    ServiceStatus status;
    status.running = reply.value(QStringLiteral("running")) == QJsonValue(true);
    const QJsonValue pid = reply.value(QStringLiteral("pid"));
    // A missing pid passes, but null throws, being neither undefined nor a number. The value is
    // checked without being kept.
    if (!pid.isUndefined() && !pid.isDouble()) {
        throw ServiceReplyError("the service's status has a \"pid\" that is not a number");
    }
    const QJsonValue log = reply.value(QStringLiteral("log"));
    if (log.isUndefined()) {
        return status;
    }
    if (!log.isArray()) {
        throw ServiceReplyError("the service's status has a \"log\" that is not a list");
    }
    // One entry that is not text rejects the whole status, so no partly filled log is returned.
    for (const QJsonValue& line : log.toArray()) {
        if (!line.isString()) {
            throw ServiceReplyError("the service's status has a log line that is not text");
        }
        status.log.append(line.toString());
    }
    return status;
}

ServiceStateError::ServiceStateError(const QString& reason)
    : std::runtime_error("Bad state: " + reason.toStdString()) {}

ZemoraService::ZemoraService(ServiceChannel channel) : channel_(std::move(channel)) {}

QCoro::Task<ServiceStatus> ZemoraService::status() const {
    const QJsonObject reply = co_await channel_.rpc(R"({"op":"status"})");
    co_return ServiceStatus::fromReply(reply);
}

QCoro::Task<bool> ZemoraService::reachable() const {
    // The failure is taken out of the handler before deciding: GCC 12 mishandles a
    // co_return inside a catch block of a coroutine.
    std::exception_ptr failure;
    try {
        co_await status();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return true;
    }
    // The rethrow lets the handler test the type while only a flag leaves it. A malformed reply
    // thus still reaches the caller as an error and is not mistaken for an absent service.
    bool unreachable = false;
    try {
        std::rethrow_exception(failure);
    } catch (const zemora::ServiceUnavailableException&) {
        unreachable = true;
    }
    if (!unreachable) {
        std::rethrow_exception(failure);
    }
    co_return false;
}

QCoro::Task<> ZemoraService::start(TunnelConfig config) const {
    const QJsonObject reply = co_await channel_.rpc(startRequest(config));
    requireAccepted(reply, QStringLiteral("the service refused to start"));
}

QCoro::Task<> ZemoraService::stop() const {
    const QJsonObject reply = co_await channel_.rpc(R"({"op":"stop"})");
    requireAccepted(reply, QStringLiteral("the service refused to stop"));
}

std::string ZemoraService::startRequest(const TunnelConfig& config) {
    // Built by hand: "op" comes first, and the configuration goes in as the backend's bytes.
    constexpr std::string_view head = R"({"op":"start","config":)";
    std::string line;
    // The extra byte is for the closing brace; reserving up front spares a large configuration
    // repeated copying as the line grows.
    line.reserve(head.size() + std::size_t(config.bytes().size()) + 1);
    line.append(head);
    config.appendAsProtocolLine(line);
    line.push_back('}');
    return line;
}
