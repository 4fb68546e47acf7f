/*
 * Launches the backend process that the app benchmarks talk to and fills a secure store with a
 * fresh paid session, which needs the running backend that start() returns.
 */
#include "stand_in_backend.h"

#include <QJsonObject>
#include <cstdio>

#include "api/bff_client.h"
#include "core/secure_store.h"
#include "support/task_runner.h"

namespace standInBackend {

std::unique_ptr<DevbackendProcess> start() {
    // A variable that is set but empty counts as unset, and the value put here stays in this
    // process's environment for later starts.
    if (qEnvironmentVariableIsEmpty("ZEMORA_DEVBACKEND")) {
        qputenv("ZEMORA_DEVBACKEND", ZEMORA_DEVBACKEND);
    }
    auto backend = std::make_unique<DevbackendProcess>();
    if (backend->baseUrl().isEmpty()) {
        std::fprintf(stderr, "the stand-in backend did not start: %s\n",
                     qPrintable(backend->startError()));
        return nullptr;
    }
    return backend;
}

void signUpForADay(DevbackendProcess& backend, SecureStore& store) {
    BffClient client(store, backend.baseUrl());
    await(client.loadToken());
    const AccountCreated created = await(client.createAccount());
    await(client.registerDevice());
    // This comes last because it needs the number createAccount returned; 86400 s is 24 * 60 * 60,
    // one day.
    await(backend.post(QStringLiteral("/test/account"),
                       QJsonObject{{QStringLiteral("accountNumber"), created.accountNumber},
                                   {QStringLiteral("expireInSec"), 86400}}));
}

}  // namespace standInBackend
