#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

// Aborts `reply` from the event loop rather than at once. Called from one of the reply's own
// signals, an abort at once would end its awaiting coroutine inside that signal, which may
// then delete the reply (and whatever listens to it) while the signal is still being sent.
void abortLater(QNetworkReply* reply);

// Takes in the body of a reply as it arrives and aborts the reply once it grows beyond what
// its reader can use, so that a broken or hostile server cannot fill the app's memory with an
// endless or huge answer: as soon as the announced length or the bytes received pass
// `maxBytes`. The body is taken in as it comes, so that what the app holds of it never
// passes the limit by more than one piece.
class BoundedReplyBody {
public:
    BoundedReplyBody(QNetworkReply* reply, qint64 maxBytes);
    BoundedReplyBody(const BoundedReplyBody&) = delete;
    BoundedReplyBody& operator=(const BoundedReplyBody&) = delete;

    // Whether the limit aborted the reply.
    bool exceeded() const { return exceeded_; }
    qint64 maxBytes() const { return maxBytes_; }
    // The whole body once the reply has finished (what is still in the reply included).
    QByteArray take();

    // "8 MiB", "4096 bytes": a limit as error texts give it.
    static QString describe(qint64 bytes);

private:
    void takeIn();

    QNetworkReply* reply_;
    QObject receiver_;
    qint64 maxBytes_;
    QByteArray body_;
    bool exceeded_ = false;
};
