#pragma once

#include <QString>
#include <QStringList>

class LogScrubber;

// What "Copy diagnostics" puts on the clipboard for support: the app's version, the
// platform, what the service says and the app's recent log lines, scrubbed of secrets as a
// whole (the service's output and the log may quote anything).
struct DiagnosticsReport {
    QString appVersion;
    QString platform;
    QString service;
    QStringList logLines;

    QString text(const LogScrubber& scrubber) const;
    // This machine's operating system, version and processor, as support asks for them.
    static QString thisPlatform();
};
