#pragma once

#include <QByteArray>
#include <string>

// A tunnel configuration as the backend composed it: a JSON object kept as the exact bytes
// of the reply. The app never edits it; it travels to the service unparsed, so that key
// order and repeated keys reach the tunnel program as the backend wrote them.
class TunnelConfig {
public:
    // Throws MalformedReplyException when `bytes` is not one JSON object.
    static TunnelConfig fromBytes(QByteArray bytes);

    const QByteArray& bytes() const { return bytes_; }
    // Appends the bytes fit for one line of the service's protocol: a line break can only
    // stand between tokens (inside a JSON string it is escaped), where it is white space, so
    // each becomes a space and the surrounding white space goes. Everything else is kept as
    // is. One pass, straight into the request line: a configuration may be megabytes, and
    // every copy of it into fresh memory costs a page fault per 4 KiB.
    void appendAsProtocolLine(std::string& line) const;

    friend bool operator==(const TunnelConfig&, const TunnelConfig&) = default;

private:
    explicit TunnelConfig(QByteArray bytes) : bytes_(std::move(bytes)) {}

    QByteArray bytes_;
};
