/*
 * Lays out the diagnostics fields as plain text, one per line with log lines indented, and
 * describes the running machine.
 */
#include "app/diagnostics_report.h"

#include <QSysInfo>

#include "core/log_scrubber.h"

QString DiagnosticsReport::text(const LogScrubber& scrubber) const {
    // The heading counts the lines given, not the limit asked for: 12 lines read "last 12", and a
    // single placeholder line reads "last 1".
    QString text = QStringLiteral("Zemora VPN ") + appVersion + QLatin1Char('\n') +
                   QStringLiteral("Platform: ") + platform + QLatin1Char('\n') +
                   QStringLiteral("Service: ") + service + QLatin1Char('\n') +
                   QStringLiteral("App log (last ") + QString::number(logLines.size()) +
                   QStringLiteral(" lines):\n");
    for (const QString& line : logLines) {
        text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    return scrubber.scrub(text);
}

QString DiagnosticsReport::thisPlatform() {
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
           QLatin1Char(' ') + QSysInfo::kernelVersion() + QStringLiteral(", ") +
           QSysInfo::currentCpuArchitecture() + QLatin1Char(')');
}
