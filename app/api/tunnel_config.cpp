/*
 * Checks that a reply parses as a JSON object, keeps its bytes untouched, and later copies them
 * into a request line with the line breaks blanked out. The parsed document serves the check
 * alone.
 */
#include "api/tunnel_config.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "api/bff_exceptions.h"

TunnelConfig TunnelConfig::fromBytes(QByteArray bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // An array such as [1] parses without error, so the object test is needed too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        throw MalformedReplyException(QStringLiteral("the tunnel configuration is no JSON object"));
    }
    return TunnelConfig(std::move(bytes));
}

void TunnelConfig::appendAsProtocolLine(std::string& line) const {
    // White space as QByteArray::trimmed takes it.
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    const char* begin = bytes_.constData();
    const char* end = begin + bytes_.size();
    while (begin != end && isSpace(*begin)) {
        ++begin;
    }
    while (end != begin && isSpace(end[-1])) {
        --end;
    }
    // Only what is appended here is rewritten; text already in `line` stays. A CR LF pair becomes
    // two spaces.
    const std::size_t start = line.size();
    line.append(begin, end);
    for (auto at = line.begin() + std::ptrdiff_t(start); at != line.end(); ++at) {
        if (*at == '\r' || *at == '\n') {
            *at = ' ';
        }
    }
}
