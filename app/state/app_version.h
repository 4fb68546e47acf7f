#pragma once

#include <QString>

// The running app's version name and build number.
struct AppInfo {
    QString versionName;
    QString buildNumber;
};

// The values this build was made with.
AppInfo appInfoOfThisBuild();

// The version as the account screen shows it: "1.0.3 (7)".
QString appVersionText(const AppInfo& info);
