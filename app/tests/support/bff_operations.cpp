/*
 * Lets a test choose a client operation by its name: bffOperationNames() supplies the names for a
 * table of cases, and callBffOperation() turns one back into a call and awaits it. The two are
 * kept in step by hand. A name listed without a branch throws when it is run, but a branch whose
 * name is not listed goes unnoticed by tests that iterate over the list.
 */
#include "support/bff_operations.h"

#include <stdexcept>

#include "api/bff_client.h"

QStringList bffOperationNames() {
    return {
        QStringLiteral("createAccount"),
        QStringLiteral("loginAccount"),
        QStringLiteral("me"),
        QStringLiteral("deleteAccount"),
        QStringLiteral("linkEmailStart"),
        QStringLiteral("linkEmailVerify"),
        QStringLiteral("unlinkEmail"),
        QStringLiteral("recoveryStart"),
        QStringLiteral("recoveryVerify"),
        QStringLiteral("servers"),
        QStringLiteral("subscription"),
        QStringLiteral("registerDevice"),
        QStringLiteral("listDevices"),
        QStringLiteral("revokeDevice"),
        QStringLiteral("redeem"),
        QStringLiteral("startFreePlan"),
        QStringLiteral("latestAppUpdate"),
    };
}

// The name is taken by value so that the coroutine's frame holds its own copy across suspension.
// The client is only referenced and must outlive the task. Names are compared exactly, case
// included.
QCoro::Task<> callBffOperation(BffClient& client, QString name) {
    // Shared by the linking and recovery branches, so both flows send the same address, code and
    // request id, and a case can expect fixed values.
    const QString email = QStringLiteral("user@example.org");
    const QString code = QStringLiteral("123456");
    const QString requestId = QStringLiteral("req-1");
    if (name == QLatin1String("createAccount")) {
        co_await client.createAccount();
    } else if (name == QLatin1String("loginAccount")) {
        // The mixed spaces and hyphen are handed over as they stand; nothing is normalised here.
        co_await client.loginAccount(QStringLiteral("1234 5678-1234 5678"));
    } else if (name == QLatin1String("me")) {
        co_await client.me();
    } else if (name == QLatin1String("deleteAccount")) {
        co_await client.deleteAccount();
    } else if (name == QLatin1String("linkEmailStart")) {
        co_await client.linkEmailStart(email);
    } else if (name == QLatin1String("linkEmailVerify")) {
        co_await client.linkEmailVerify(code, requestId);
    } else if (name == QLatin1String("unlinkEmail")) {
        co_await client.unlinkEmail();
    } else if (name == QLatin1String("recoveryStart")) {
        co_await client.recoveryStart(email);
    } else if (name == QLatin1String("recoveryVerify")) {
        co_await client.recoveryVerify(code, requestId);
    } else if (name == QLatin1String("servers")) {
        co_await client.servers();
    } else if (name == QLatin1String("subscription")) {
        co_await client.subscription(true, QStringLiteral("de-fra"));
    } else if (name == QLatin1String("registerDevice")) {
        co_await client.registerDevice();
    } else if (name == QLatin1String("listDevices")) {
        co_await client.listDevices();
    } else if (name == QLatin1String("revokeDevice")) {
        co_await client.revokeDevice(QStringLiteral("dev-2"));
    } else if (name == QLatin1String("redeem")) {
        co_await client.redeem(QStringLiteral("ABCD-EFGH-JKLM"));
    } else if (name == QLatin1String("startFreePlan")) {
        co_await client.startFreePlan();
    } else if (name == QLatin1String("latestAppUpdate")) {
        co_await client.latestAppUpdate(QStringLiteral("windows"), std::nullopt,
                                        QStringLiteral("x86_64"));
    } else {
        // Thrown inside the coroutine, so the exception is stored in the task and reaches the
        // caller when the task is awaited, not at the call itself. A misspelt name in a table thus
        // fails its case instead of passing without a request.
        throw std::invalid_argument("unknown operation " + name.toStdString());
    }
}
