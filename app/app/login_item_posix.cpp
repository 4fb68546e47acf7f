#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/login_item.h"

namespace {

// An XDG autostart entry in the user's configuration folder ($XDG_CONFIG_HOME/autostart),
// which the desktop session reads at log-in.
class XdgAutostartEntry final : public LoginItem {
public:
    explicit XdgAutostartEntry(QString program) : program_(std::move(program)) {}

    bool enabled() const override { return QFileInfo::exists(path()); }

    bool setEnabled(bool enabled) override {
        if (!enabled) {
            return !QFileInfo::exists(path()) || QFile::remove(path());
        }
        if (!QDir().mkpath(QFileInfo(path()).absolutePath())) {
            return false;
        }
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            return false;
        }
        const QString entry = QStringLiteral(
                                  "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Zemora VPN\n"
                                  "Exec=") +
                              quoted(program_) + QLatin1Char(' ') + autostartArgument +
                              QStringLiteral(
                                  "\n"
                                  "Icon=zemora\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
        return file.write(entry.toUtf8()) > 0 && file.flush();
    }

private:
    static QString path() {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) +
               QStringLiteral("/autostart/zemora.desktop");
    }

    // The Exec key's quoting: the path in double quotes, `"`, `` ` `` and `$` escaped by a
    // backslash and a backslash by another, each of those backslashes doubled again for the
    // file's own string escapes; `%` doubled so no field code is read into it.
    static QString quoted(const QString& path) {
        const QString backslash(QLatin1Char('\\'));
        QString escaped;
        for (const QChar c : path) {
            if (c == u'\\') {
                escaped += backslash.repeated(4);
            } else if (c == u'"' || c == u'`' || c == u'$') {
                escaped += backslash.repeated(2) + c;
            } else if (c == u'%') {
                escaped += QStringLiteral("%%");
            } else {
                escaped += c;
            }
        }
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }

    QString program_;
};

}  // namespace

std::unique_ptr<LoginItem> LoginItem::forPlatform(QString program) {
    return std::make_unique<XdgAutostartEntry>(std::move(program));
}
