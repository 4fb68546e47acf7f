#include "api/reply_helpers.h"

bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    // 1-99: the network layer; 101-199: the proxy.
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolFailure;
}
