// zemora-app-icon: writes the app's icon into an icon theme folder for the package.
//
//   zemora-app-icon <theme-dir> <side>...
//
// writes <theme-dir>/<side>x<side>/apps/zemora.png for each side and
// <theme-dir>/scalable/apps/zemora.svg. The colours are the dark theme's, the ones the app
// draws with: the mark in its primary colour on a tile of its surface colour.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>

#include "app_icon.h"
#include "core/theme.h"

namespace {

bool fail(const QString& message) {
    std::fprintf(stderr, "zemora-app-icon: %s\n", qPrintable(message));
    return false;
}

bool makeFolder(const QString& folder) {
    return QDir().mkpath(folder) || fail(QStringLiteral("cannot create ") + folder);
}

bool writePng(const AppIcon& icon, const QString& themeDir, int side) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(side);
    const QString file = folder + QStringLiteral("/zemora.png");
    return makeFolder(folder) &&
           (icon.image(side).save(file, "PNG") || fail(QStringLiteral("cannot write ") + file));
}

bool writeSvg(const AppIcon& icon, const QString& themeDir) {
    const QString folder = themeDir + QStringLiteral("/scalable/apps");
    QFile file(folder + QStringLiteral("/zemora.svg"));
    if (!makeFolder(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return fail(QStringLiteral("cannot write ") + file.fileName());
    }
    const QByteArray bytes = icon.svg().toUtf8();
    return (file.write(bytes) == bytes.size() && file.flush()) ||
           fail(QStringLiteral("cannot write ") + file.fileName());
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt finds its image format plugins through the application object.
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: zemora-app-icon <theme-dir> <side>...\n");
        return 2;
    }
    const QString themeDir = QString::fromLocal8Bit(argv[1]);
    const ColorScheme colors = ZemoraTheme::darkScheme();
    const AppIcon icon(colors.surface, colors.primary);
    for (int i = 2; i < argc; ++i) {
        bool isNumber = false;
        const int side = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || side <= 0) {
            std::fprintf(stderr, "zemora-app-icon: not a size: %s\n", argv[i]);
            return 2;
        }
        if (!writePng(icon, themeDir, side)) {
            return 1;
        }
    }
    return writeSvg(icon, themeDir) ? 0 : 1;
}
