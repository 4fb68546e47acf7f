#pragma once

#include "state/installer_host.h"

// Runs the installer as a child process and ends the app through the application object.
class ProcessInstallerHost : public InstallerHost {
public:
    QCoro::Task<int> runInstaller(QString program, QStringList arguments) override;
    // Leaves the event loop with `status`; main returns it.
    void exitApp(int status) override;
};
