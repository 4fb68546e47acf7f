#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QString>
#include <string>
#include <string_view>

// The event loop's side of the service's control channel. Each exchange runs the blocking
// client (windows_pipe.h) on a worker thread of its own with a connection of its own, so the
// event loop never waits on the channel and exchanges may overlap.
class ServiceChannel {
public:
    // `serviceAccount` is the account the channel's server must run as (windows_pipe.h).
    ServiceChannel(std::string pipeName, std::string serviceAccount);

    // Sends `request` (one JSON text without a line end) and answers the decoded reply.
    // Throws ServiceUnavailableException when the service cannot be reached, and
    // ServiceReplyError when its reply is not a JSON object in UTF-8.
    QCoro::Task<QJsonObject> rpc(std::string request) const;

    // The reply bytes as one JSON object: strict UTF-8, white space trimmed at both ends.
    static QJsonObject decodeReply(std::string_view bytes);

private:
    std::string pipeName_;
    std::string serviceAccount_;
};
