#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

// What the update holder needs of the world to install an update: running the installer and
// ending the app once it has succeeded. The app's own is ProcessInstallerHost; tests give
// one that records the end instead of ending the test.
class InstallerHost {
public:
    virtual ~InstallerHost();

    // Starts `program` with `arguments`, and completes with its exit code once it has ended.
    // Throws when it cannot be started or does not end normally; the failure's text says why.
    virtual QCoro::Task<int> runInstaller(QString program, QStringList arguments) = 0;
    // Ends the app with `status`.
    virtual void exitApp(int status) = 0;

protected:
    InstallerHost() = default;
    InstallerHost(const InstallerHost&) = default;
    InstallerHost& operator=(const InstallerHost&) = default;
};
