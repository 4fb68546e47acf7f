#pragma once

#include <QObject>
#include <QString>

class QNetworkReply;

// Aborts a reply whose body grows beyond what its reader can use, so that a broken or
// hostile server cannot fill the app's memory (or disk) with an endless or huge answer:
// as soon as the announced length or the bytes received pass `maxBytes`.
class ReplySizeLimit {
public:
    ReplySizeLimit(QNetworkReply* reply, qint64 maxBytes);
    ReplySizeLimit(const ReplySizeLimit&) = delete;
    ReplySizeLimit& operator=(const ReplySizeLimit&) = delete;

    // Whether the limit aborted the reply.
    bool exceeded() const { return exceeded_; }
    qint64 maxBytes() const { return maxBytes_; }

    // "8 MiB", "4096 bytes": the limit as error texts give it.
    static QString describe(qint64 bytes);

private:
    QObject receiver_;
    qint64 maxBytes_;
    bool exceeded_ = false;
};
