#include "api/tunnel_config.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "api/bff_exceptions.h"

TunnelConfig TunnelConfig::fromBytes(QByteArray bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw MalformedReplyException(QStringLiteral("the tunnel configuration is no JSON object"));
    }
    return TunnelConfig(std::move(bytes));
}

QByteArray TunnelConfig::asProtocolLine() const {
    QByteArray line = bytes_.trimmed();
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}
