/*
 * Supplies the version name and build number fixed at compile time, and their display text.
 */
#include "state/app_version.h"

AppInfo appInfoOfThisBuild() {
    return AppInfo{QStringLiteral(ZEMORA_APP_VERSION), QStringLiteral(ZEMORA_APP_BUILD_NUMBER)};
}

QString appVersionText(const AppInfo& info) {
    return info.versionName + QStringLiteral(" (") + info.buildNumber + QLatin1Char(')');
}
