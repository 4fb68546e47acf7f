// The backend client's main flows against the stand-in backend process: an account from
// creation to a tunnel configuration, e-mail linking and recovery, statuses forced through
// the backend's test controls, and the update check with its download.

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "api/bff_client.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

namespace {

// Cuts the text after every fourth character and joins the pieces with spaces, so a 16-digit
// number becomes four groups, as in "1234 5678 9012 3456". A length that is no multiple of four
// leaves a shorter last group, and an empty text stays empty.
QString groupedByFour(const QString& number) {
    QStringList groups;
    for (qsizetype index = 0; index < number.size(); index += 4) {
        groups.append(number.mid(index, 4));
    }
    return groups.join(QLatin1Char(' '));
}

}  // namespace

// One backend process serves the whole class, while each test gets a reset backend, an emptied
// store and a new client. Test bodies run as lambdas inside guarded(), and a failed QCOMPARE or
// QVERIFY returns from the lambda only, so keep steps that depend on a check inside the same
// lambda.
class BffDevbackendTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;
    // What the client saves can be read back here, which accountFromCreationToTunnel uses to check
    // the stored number. Declared before client_, so it is destroyed after it.
    MemorySecureStore store_;
    std::unique_ptr<BffClient> client_;

    // Asks the backend directly, past client_, for things a user would get outside the app, such
    // as a prepaid code or the code sent by e-mail.
    QJsonValue control(const QString& pathAndQuery) { return await(backend_->get(pathAndQuery)); }

    // Leaves client_ signed in with an account number and a registered device. Tests that
    // dereference accountNumber() or deviceId() rely on this having run.
    void signUp() {
        const AccountCreated created = await(client_->createAccount());
        QCOMPARE(created.accountNumber.size(), 16);
        await(client_->registerDevice());
    }

private slots:
    // The version and build given here come back in updateCheckAndDownload, so change them in both
    // places.
    void initTestCase() {
        // Over HTTPS, as the product speaks to its backend.
        backend_ = std::make_unique<DevbackendProcess>(
            QStringList{QStringLiteral("--update-version"), QStringLiteral("1.0.4"),
                        QStringLiteral("--update-build"), QStringLiteral("8")},
            DevbackendTls{});
        QVERIFY2(backend_->baseUrl().isValid(), qPrintable(backend_->startError()));
    }

    void init() {
        guarded([&] {
            // The process outlives each test, so accounts, codes and forced answers from the one
            // before have to go first.
            await(backend_->post(QStringLiteral("/test/reset"), QJsonObject{}));
            store_ = MemorySecureStore();
            client_ = std::make_unique<BffClient>(store_, backend_->baseUrl(),
                                                  trustingOptions(*backend_));
            // The store was just emptied, so the client starts with no session.
            await(client_->loadToken());
        });
    }

    void accountFromCreationToTunnel() {
        guarded([&] {
            const AccountCreated created = await(client_->createAccount());
            QCOMPARE(created.me.status, SubscriptionStatus::none);
            QVERIFY(!created.me.entitled());
            QCOMPARE(store_.value(BffClient::accountNumberKey),
                     std::optional<QString>(created.accountNumber));

            // Unregistered, the device may not list servers.
            const auto early = runTask(client_->servers());
            QCOMPARE(early.failure(), QStringLiteral("DeviceNotRegisteredException"));

            await(client_->registerDevice());
            Me me = await(client_->me());
            QVERIFY(me.devices.has_value());
            // Exactly one device: the refused servers() call above must not have registered
            // anything.
            QCOMPARE(me.devices->count, 1);
            QCOMPARE(me.devices->thisDeviceRegistered, std::optional<bool>(true));

            const QList<ServerInfo> servers = await(client_->servers());
            QVERIFY(!servers.isEmpty());
            QVERIFY(!servers.first().id.isEmpty());

            const QString code = control(QStringLiteral("/test/prepaid-codes"))
                                     .toObject()
                                     .value(QStringLiteral("codes"))
                                     .toArray()
                                     .first()
                                     .toString();
            const RedeemOutcome outcome = await(client_->redeem(code));
            QVERIFY(outcome.months >= 1);
            QCOMPARE(outcome.me.status, SubscriptionStatus::active);
            QVERIFY(outcome.me.entitled());
            // The first redemption used the code up, so even the same account is refused a second
            // time.
            const auto again = runTask(client_->redeem(code));
            QCOMPARE(again.failure(), QStringLiteral("RedeemAlreadyUsedException"));

            const TunnelConfig configuration =
                await(client_->subscription(true, servers.first().id));
            // Checks only that the configuration opens like a JSON object, not what is in it.
            QVERIFY(configuration.bytes().startsWith('{'));

            const DevicesResponse devices = await(client_->listDevices());
            QCOMPARE(devices.devices.size(), 1);
            QVERIFY(devices.devices.first().thisDevice);
            // Nothing is compared afterwards; the step passes if revoking an unknown id ends
            // without an error.
            await(client_->revokeDevice(QStringLiteral("no-such-device")));
        });
    }

    void signOutAndLogInKeepsTheDevice() {
        guarded([&] {
            signUp();
            // Both values are copied before clearIdentity(), to be compared with what the client
            // holds after the log-in.
            const QString number = *client_->accountNumber();
            const QString deviceId = *client_->deviceId();

            await(client_->clearIdentity());
            QVERIFY(!client_->token().has_value());
            // Logs in with the number written in groups; the next check shows that the client
            // keeps it without the spaces.
            await(client_->loginAccount(groupedByFour(number)));
            QCOMPARE(client_->accountNumber(), std::optional<QString>(number));
            // The device id survives clearIdentity(), so the account finds the same device
            // registered again instead of a second one.
            QCOMPARE(client_->deviceId(), std::optional<QString>(deviceId));
            // The log-in itself goes out without the device id; the next status has it.
            const Me me = await(client_->me());
            QVERIFY(me.devices.has_value());
            QCOMPARE(me.devices->thisDeviceRegistered, std::optional<bool>(true));

            const auto unknown =
                runTask(client_->loginAccount(QStringLiteral("0000 0000 0000 0001")));
            QCOMPARE(unknown.failure(), QStringLiteral("InvalidAccountNumberException"));
        });
    }

    void emailLinkAndRecovery() {
        guarded([&] {
            signUp();
            const QString number = *client_->accountNumber();
            const QString email = QStringLiteral("owner@example.org");

            const OtpStart link = await(client_->linkEmailStart(email));
            QVERIFY(!link.requestId.isEmpty());
            const QString linkCode = control(QStringLiteral("/test/otp?email=") + email)
                                         .toObject()
                                         .value(QStringLiteral("code"))
                                         .toString();
            QCOMPARE(linkCode.size(), 6);
            // The wrong code must differ from the real one, whatever that is: "000000" serves
            // unless the real code is "000000", and then "111111" is sent.
            const QString wrongCode = linkCode == QStringLiteral("000000")
                                          ? QStringLiteral("111111")
                                          : QStringLiteral("000000");
            const auto wrong = runTask(client_->linkEmailVerify(wrongCode, link.requestId));
            // Checks the exception's type rather than the failure() text, which can carry field
            // values too, as in "ThrottledException retryAfterSec=7".
            QVERIFY2(wrong.errorAs<OtpInvalidCodeException>().has_value(),
                     qPrintable(wrong.describe()));
            // Uses the same request id as the failed attempt: one wrong code does not use up the
            // request.
            await(client_->linkEmailVerify(linkCode, link.requestId));
            QVERIFY(await(client_->me()).hasRecoveryEmail);

            // Another installation recovers the number without a session.
            MemorySecureStore otherStore;
            // With an empty store of its own, this client knows nothing of the first one's
            // account, so the number compared below has to come from the backend.
            BffClient other(otherStore, backend_->baseUrl(), trustingOptions(*backend_));
            await(other.loadToken());
            const OtpStart recovery = await(other.recoveryStart(email));
            // Read only after recoveryStart(), because the lookup goes by address and the link
            // code was issued to the same one.
            const QString recoveryCode = control(QStringLiteral("/test/otp?email=") + email)
                                             .toObject()
                                             .value(QStringLiteral("code"))
                                             .toString();
            QCOMPARE(await(other.recoveryVerify(recoveryCode, recovery.requestId)), number);
            // Recovery hands back the number but does not sign the client in.
            QVERIFY(!other.token().has_value());
        });
    }

    // The expected column holds the failure() text. Status 429 appears twice on purpose: on
    // registration it becomes a ThrottledException with the delay, on the account status a plain
    // BffHttpError.
    void forcedStatusesMapAsTheyShould_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");

        QTest::newRow("429 on me is no throttling")
            << QStringLiteral("GET") << QStringLiteral("/api/me") << 429 << QStringLiteral("me")
            << QStringLiteral("BffHttpError status=429");
        QTest::newRow("503 on subscription")
            << QStringLiteral("GET") << QStringLiteral("/api/subscription") << 503
            << QStringLiteral("subscription") << QStringLiteral("NoNodesAvailableException");
        QTest::newRow("429 on registration")
            << QStringLiteral("POST") << QStringLiteral("/api/devices") << 429
            << QStringLiteral("registerDevice")
            << QStringLiteral("ThrottledException retryAfterSec=7");
    }

    void forcedStatusesMapAsTheyShould() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, operation);
        QFETCH(QString, expected);

        guarded([&] {
            // Has to come before the forced answer is set, since signUp() itself posts to
            // /api/devices and would otherwise take the 429 meant for the registration row.
            signUp();
            // Every row sends the delay of 7 in its body, though only the registration row expects
            // to see it.
            await(backend_->post(QStringLiteral("/test/next"),
                                 QJsonObject{{QStringLiteral("method"), method},
                                             {QStringLiteral("path"), path},
                                             {QStringLiteral("status"), status},
                                             {QStringLiteral("body"),
                                              QJsonObject{{QStringLiteral("retryAfterSec"), 7}}}}));
            TaskOutcome<void> outcome;
            if (operation == QLatin1String("me")) {
                // The wrapper drops the result, so that all three operations fit one
                // TaskOutcome<void>. The client is passed as an argument, not captured: a
                // coroutine keeps its parameters in its own frame, but captures live in the lambda
                // object.
                outcome = runTask([](BffClient& c) -> QCoro::Task<> { co_await c.me(); }(*client_));
            } else if (operation == QLatin1String("subscription")) {
                outcome = runTask([](BffClient& c) -> QCoro::Task<> {
                    co_await c.subscription(false, std::nullopt);
                }(*client_));
            } else {
                // Any other operation name ends up here, so a new row with another call needs a
                // branch of its own.
                outcome = runTask(client_->registerDevice());
            }
            QCOMPARE(outcome.failure(), expected);
        });
    }

    void updateCheckAndDownload_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("with length") << false;
        QTest::newRow("chunked") << true;
    }

    void updateCheckAndDownload() {
        QFETCH(bool, chunked);

        guarded([&] {
            const std::optional<AppUpdateInfo> update = await(client_->latestAppUpdate(
                QStringLiteral("windows"), std::nullopt, QStringLiteral("x86_64")));
            QVERIFY(update.has_value());
            QCOMPARE(update->version, QStringLiteral("1.0.4"));
            QCOMPARE(update->buildNumber, 8);

            QTemporaryDir folder;
            const QString target = folder.filePath(QStringLiteral("zemora-update-8.exe"));
            qint64 lastReceived = 0;
            qint64 lastTotal = 0;
            // The query asks for the same file without a stated length; it is appended as is, so
            // the path must not already carry a query.
            const QString address =
                update->apkPath + (chunked ? QStringLiteral("?chunked=1") : QString());
            // Each progress call overwrites the last pair, leaving the final values for the checks
            // below.
            await(client_->downloadAppUpdate(address, target, [&](qint64 received, qint64 total) {
                lastReceived = received;
                lastTotal = total;
            }));

            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            QVERIFY(hash.addData(&file));
            // toHex() yields lower-case digits and the comparison is exact, so the announced hash
            // must be in lower case too.
            QCOMPARE(QString::fromLatin1(hash.result().toHex()), update->sha256);
            QCOMPARE(lastReceived, file.size());
            // A chunked answer has no length to announce, so the total is reported as -1;
            // otherwise it equals the file size.
            QCOMPARE(lastTotal, chunked ? qint64(-1) : file.size());
        });
    }

    void noUpdateForAnotherPlatform() {
        guarded([&] {
            const std::optional<AppUpdateInfo> update =
                await(client_->latestAppUpdate(QStringLiteral("plan9")));
            // Having no update is a normal, empty result and not an error.
            QVERIFY(!update.has_value());
        });
    }
};

// Runs on a QCoreApplication, so unlike the window tests this one needs no display.
QTEST_GUILESS_MAIN(BffDevbackendTest)
#include "tst_bff_devbackend.moc"
