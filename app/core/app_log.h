#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/log_scrubber.h"

// The app's own small log for support: one line per event, scrubbed of secrets before it is
// written (LogScrubber), in a file that is rotated once it would pass its size, so that the
// log and its one older copy never take more than twice that.
class AppLog {
public:
    static constexpr qint64 defaultMaxBytes = 256 * 1024;
    // The time stamp of each line; the system clock's UTC time in the app.
    using Now = std::function<QString()>;

    // `path`: the log file; its older copy is `path` + ".1". The folder is made when missing.
    explicit AppLog(QString path, qint64 maxBytes = defaultMaxBytes, Now now = {});

    // The log in the user's local app data folder.
    static QString defaultPath();

    void write(const QString& line);
    // The last `count` lines, the older copy's first, oldest first.
    QStringList recentLines(int count) const;

    const QString& path() const { return path_; }
    LogScrubber& scrubber() { return scrubber_; }
    const LogScrubber& scrubber() const { return scrubber_; }

    // Sends the app's Qt messages (warnings of QML, of the network, …) to `log` as well as to
    // where they went before; none stops it.
    static void captureQtMessages(AppLog* log);

private:
    void rotate() const;

    QString path_;
    qint64 maxBytes_;
    Now now_;
    LogScrubber scrubber_;
};
