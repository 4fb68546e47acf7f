/*
 * Keeps a size-limited text log on disk and can feed Qt's message stream into it. Each write
 * scrubs and stamps one line, rotates the file first if that line would overfill it, then reopens
 * the file to append, so no handle stays open between calls. Reading joins the older copy and the
 * current file. The Qt hook reaches the log through a file-wide pointer, so a captured log must
 * outlive its capture or be replaced with null first.
 */
#include "core/app_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

QString oldCopy(const QString& path) {
    return path + QStringLiteral(".1");
}

// A file that can't be opened, such as one not yet written, counts as having no lines.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Each written line ends in a line break, so splitting "a\nb\n" gives "a", "b" and an empty
    // piece, which is dropped here.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The message handler sees one log at a time; the app has one for its whole run.
AppLog* capturing = nullptr;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (capturing) {
        // Indexed by QtMsgType's numeric values, in which info (4) comes after fatal (3).
        static const char* const levels[] = {"debug", "warning", "critical", "fatal", "info"};
        const int level = int(type);
        capturing->write(QString::fromLatin1(level >= 0 && level < 5 ? levels[level] : "log") +
                         QLatin1Char(' ') + message);
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}

}  // namespace

AppLog::AppLog(QString path, qint64 maxBytes, Now now)
    : path_(std::move(path)), maxBytes_(maxBytes), now_(std::move(now)) {
    if (!now_) {
        now_ = [] { return QDateTime::currentDateTimeUtc().toString(Qt::ISODate); };
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
}

QString AppLog::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/zemora.log");
}

void AppLog::write(const QString& line) {
    // One line per event: line breaks inside it are kept visible but do not start lines.
    QString text = scrubber_.scrub(line);
    text.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    const QByteArray bytes = (now_() + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    // A missing file has size 0. With a limit of 100, a file of 90 bytes and a line of 20 rotates
    // first, and the line starts the new file.
    if (QFileInfo(path_).size() + bytes.size() > maxBytes_) {
        rotate();
    }
    QFile file(path_);
    if (file.open(QIODevice::Append | QIODevice::Text)) {
        file.write(bytes);
    }
}

void AppLog::rotate() const {
    // QFile::rename does not overwrite, so the old copy has to go first.
    QFile::remove(oldCopy(path_));
    QFile::rename(path_, oldCopy(path_));
}

QStringList AppLog::recentLines(int count) const {
    QStringList lines = linesOf(oldCopy(path_)) + linesOf(path_);
    if (lines.size() > count) {
        lines = lines.mid(lines.size() - count);
    }
    return lines;
}

void AppLog::captureQtMessages(AppLog* log) {
    capturing = log;
    // Installed once only: a second install would return captureMessage itself as the previous
    // handler, and it would then call itself without end. A null log leaves the handler in place,
    // merely forwarding.
    if (log && !previousHandler) {
        previousHandler = qInstallMessageHandler(captureMessage);
    }
}
