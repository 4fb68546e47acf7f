// A running copy for the single-instance tests, in a process of its own so that a test can
// kill it the way a crash ends the app. Usage:
//   single_instance_holder <server name>          start as the app does; print the outcome
//                                                 ("first", "handedOver"), then one line
//                                                 "activation requested" per later start
//   single_instance_holder <server name> --mute   listen, accept, never answer (a hung copy)

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaEnum>
#include <cstdio>
#include <list>

#include "app/single_instance.h"

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: single_instance_holder <server name> [--mute]\n");
        return 2;
    }
    const QString name = arguments.at(1);

    if (arguments.size() > 2 && arguments.at(2) == QStringLiteral("--mute")) {
        QLocalServer server;
        if (!server.listen(name)) {
            return 1;
        }
        std::list<QLocalSocket*> kept;
        QObject::connect(&server, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                kept.push_back(socket);
            }
        });
        say("listening");
        return QCoreApplication::exec();
    }

    SingleInstance instance(name);
    const SingleInstance::Start start = instance.start();
    say(QMetaEnum::fromType<SingleInstance::Start>().valueToKey(int(start)));
    if (start != SingleInstance::Start::first) {
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     [] { say("activation requested"); });
    return QCoreApplication::exec();
}
