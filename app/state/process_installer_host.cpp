#include "state/process_installer_host.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <memory>
#include <stdexcept>

namespace {

// Completes once `process` has ended, or has failed to start (when it never runs, it never
// finishes). Started before the process, so that no signal is missed.
QFuture<void> whenEnded(QProcess& process) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto end = [promise] {
        if (!promise->future().isFinished()) {
            promise->finish();
        }
    };
    QObject::connect(&process, &QProcess::finished, &process, end);
    QObject::connect(&process, &QProcess::errorOccurred, &process,
                     [end](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             end();
                         }
                     });
    return promise->future();
}

}  // namespace

QCoro::Task<int> ProcessInstallerHost::runInstaller(QString program, QStringList arguments) {
    // On the heap and deleted later: the process may still be reporting when this frame ends.
    std::unique_ptr<QProcess, void (*)(QProcess*)> process(
        new QProcess, [](QProcess* object) { object->deleteLater(); });
    // The installer talks to nobody; its output would only fill a pipe no one reads.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProgram(program);
    process->setArguments(arguments);
    const QFuture<void> ended = whenEnded(*process);
    process->start();
    // An installer waits on the user's answer to the elevation prompt: no time limit.
    co_await ended;
    if (process->error() == QProcess::FailedToStart) {
        throw std::runtime_error(process->errorString().toStdString());
    }
    if (process->exitStatus() != QProcess::NormalExit) {
        // A crash has no exit code to judge by; it must not pass for success.
        throw std::runtime_error("the installer crashed: " + process->errorString().toStdString());
    }
    const int exitCode = process->exitCode();
    co_return exitCode;
}

void ProcessInstallerHost::exitApp(int status) {
    QCoreApplication::exit(status);
}
