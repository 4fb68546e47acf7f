// The app's three HTTPS clients (the backend client, the exit-address probe and the update
// download) against the stand-in backend serving HTTPS on a certificate of its test
// authority: a sound certificate is accepted only when that authority is trusted, every
// spoiled one is refused at once, once, with the screens' failure text and a log line that
// names the fault but no secret, and a download sent from HTTPS to plain HTTP is refused.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "l10n/app_localizations_en.h"
#include "l10n/failure_message.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "vpn/egress_probe.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

const QString secretToken = QStringLiteral("tok-4f1d9b2e-do-not-log");
const QString deviceId = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
const QString accountNumber = QStringLiteral("1234567890123456");

// Collects what the app logs while a case runs.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of one category, each as "category: message".
    QStringList of(const char* category) const {
        QStringList found;
        for (const QString& line : lines()) {
            if (line.startsWith(QLatin1String(category) + QLatin1Char(':'))) {
                found.append(line);
            }
        }
        return found;
    }
    QString all() const { return lines().join(QLatin1Char('\n')); }

private:
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
        lines().append(QString::fromLatin1(context.category ? context.category : "default") +
                       QStringLiteral(": ") + message);
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace

class BffTlsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir temp_;

    // A signed-in identity, so that the refused requests would have carried the token and
    // the device id.
    static void seed(MemorySecureStore& store) {
        store.set(BffClient::tokenKey, secretToken);
        store.set(BffClient::accountNumberKey, accountNumber);
        store.set(BffClient::deviceIdKey, deviceId);
    }

    static QString apkPathOf(DevbackendProcess& backend) {
        const QJsonValue published =
            await(backend.post(QStringLiteral("/test/publish-update"),
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.4")},
                                           {QStringLiteral("build"), 8},
                                           {QStringLiteral("sizeBytes"), 4096}}));
        return published[QStringLiteral("apkPath")].toString();
    }

private slots:
    void initTestCase() { QVERIFY(temp_.isValid()); }

    void aSoundCertificateOfTheTrustedAuthorityIsAccepted() {
        guarded([&] {
            DevbackendProcess backend({}, DevbackendTls{});
            QVERIFY2(backend.startError().isEmpty(), qPrintable(backend.startError()));
            QCOMPARE(backend.baseUrl().scheme(), QStringLiteral("https"));
            MemorySecureStore store;
            BffClient client(store, backend.baseUrl(), trustingOptions(backend));
            await(client.loadToken());

            const AccountCreated created = await(client.createAccount());
            QCOMPARE(created.accountNumber.size(), 16);
            const QString apkPath = apkPathOf(backend);
            const auto update = await(client.latestAppUpdate(QStringLiteral("windows")));
            QVERIFY(update.has_value());
            QCOMPARE(update->sizeBytes, std::optional<qint64>(4096));
            const QString file = temp_.filePath(QStringLiteral("sound.exe"));
            await(client.downloadAppUpdate(apkPath, file, {}, update->sizeBytes));
            QCOMPARE(QFileInfo(file).size(), qint64(4096));

            const EgressProbe probe(backend.baseUrl().resolved(QUrl(QStringLiteral("/ip"))),
                                    seconds(5), backend.authorities());
            QCOMPARE(await(probe.probe()), std::optional<QString>(QStringLiteral("203.0.113.7")));
        });
    }

    // The trust comes from the setting alone: the same server is refused without it.
    void theSameCertificateIsRefusedWithoutTheAuthority() {
        guarded([&] {
            DevbackendProcess backend({}, DevbackendTls{});
            QVERIFY2(backend.startError().isEmpty(), qPrintable(backend.startError()));
            MemorySecureStore store;
            BffClient client(store, backend.baseUrl());

            const auto outcome = runTask(client.createAccount(), seconds(10));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            const auto error = outcome.errorAs<BffHttpError>();
            QVERIFY(error.has_value());
            QCOMPARE(error->statusCode(), std::nullopt);
            const EgressProbe probe(backend.baseUrl().resolved(QUrl(QStringLiteral("/ip"))),
                                    seconds(5));
            QCOMPARE(await(probe.probe()), std::nullopt);
        });
    }

    void aSpoiledCertificateIsRefused_data() {
        QTest::addColumn<QString>("fault");
        // What Qt says of it, which the log line carries.
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong host") << "wrong-host"
                                    << "host name did not match";
        QTest::newRow("expired") << "expired"
                                 << "expired";
        QTest::newRow("self-signed") << "self-signed"
                                     << "self-signed";
        QTest::newRow("untrusted authority") << "untrusted-authority"
                                             << "issuer certificate";
    }

    void aSpoiledCertificateIsRefused() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        guarded([&] {
            DevbackendProcess backend({}, DevbackendTls{fault});
            QVERIFY2(backend.startError().isEmpty(), qPrintable(backend.startError()));
            const QString apkPath = apkPathOf(backend);
            MemorySecureStore store;
            seed(store);
            BffClient client(store, backend.baseUrl(), trustingOptions(backend));
            await(client.loadToken());
            const LogCapture log;
            QElapsedTimer elapsed;
            elapsed.start();

            // The backend client: a failure without a status, shown as the screens' text for a
            // server that could not be reached (never Qt's wording): a refused certificate is
            // most often a network in the way, such as a captive portal.
            const auto me = runTask(client.me(), seconds(10));
            QVERIFY2(me.failed(), qPrintable(me.describe()));
            const auto error = me.errorAs<BffHttpError>();
            QVERIFY2(error.has_value(), qPrintable(me.describe()));
            QCOMPARE(error->statusCode(), std::nullopt);
            const AppLocalizationsEn english;
            QCOMPARE(failureMessage(me.error, english), english.noConnection());

            // The exit-address probe: no address.
            const EgressProbe probe(backend.baseUrl().resolved(QUrl(QStringLiteral("/ip"))),
                                    seconds(5), backend.authorities());
            QCOMPARE(await(probe.probe()), std::nullopt);

            // The update download: a failure, and no file left.
            const QString file = temp_.filePath(QStringLiteral("refused-%1.exe").arg(fault));
            const auto download =
                runTask(client.downloadAppUpdate(apkPath, file, {}, 4096), seconds(10));
            QVERIFY2(download.failed(), qPrintable(download.describe()));
            QVERIFY(download.errorAs<BffHttpError>().has_value());
            QVERIFY(!QFile::exists(file));

            // At once, and each client tried once: no retry behind the user's back.
            QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
            QCOMPARE(await(backend.handshakesByAddress()), 3);
            const QJsonArray requests =
                await(backend.get(QStringLiteral("/test/requests"))).toArray();
            QVERIFY2(requests.isEmpty(), "a request passed a refused handshake");

            // One line per refused request, naming the fault, without the secrets the
            // requests would have carried.
            const QStringList lines = log.of("zemora.network");
            QCOMPARE(lines.size(), 3);
            for (const QString& line : lines) {
                QVERIFY2(line.contains(reason, Qt::CaseInsensitive), qPrintable(line));
                QVERIFY2(line.contains(QStringLiteral("127.0.0.1")), qPrintable(line));
            }
            QVERIFY(lines[0].contains(QStringLiteral("GET https://127.0.0.1")));
            QVERIFY(lines[0].contains(QStringLiteral("/api/me failed")));
            for (const QString& secret : {secretToken, deviceId, accountNumber}) {
                QVERIFY2(!log.all().contains(secret), qPrintable(log.all()));
            }
        });
    }

    void aDownloadSentFromHttpsToPlainHttpIsRefused() {
        guarded([&] {
            DevbackendProcess secure({}, DevbackendTls{});
            DevbackendProcess plain;
            QVERIFY2(secure.startError().isEmpty(), qPrintable(secure.startError()));
            QVERIFY2(plain.startError().isEmpty(), qPrintable(plain.startError()));
            // The same file on both servers; the secure one sends the download to the plain.
            const QString apkPath = apkPathOf(secure);
            QCOMPARE(apkPathOf(plain), apkPath);
            const QString insecure = plain.baseUrl().resolved(QUrl(apkPath)).toString();
            await(secure.post(QStringLiteral("/test/next"),
                              QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                                          {QStringLiteral("path"), apkPath},
                                          {QStringLiteral("status"), 302},
                                          {QStringLiteral("headers"),
                                           QJsonObject{{QStringLiteral("Location"), insecure}}}}));
            MemorySecureStore store;
            BffClient client(store, secure.baseUrl(), trustingOptions(secure));
            const LogCapture log;
            const QString file = temp_.filePath(QStringLiteral("redirected.exe"));

            const auto download = runTask(client.downloadAppUpdate(apkPath, file, {}, 4096));

            QVERIFY2(download.failed(), qPrintable(download.describe()));
            const auto error = download.errorAs<BffHttpError>();
            QVERIFY(error.has_value());
            QCOMPARE(error->statusCode(), std::nullopt);
            QVERIFY(!QFile::exists(file));
            const QJsonArray fetched =
                await(plain.get(QStringLiteral("/test/requests?path=") + apkPath)).toArray();
            QVERIFY2(fetched.isEmpty(), "the plain server was asked for the file");
            QCOMPARE(log.of("zemora.network").size(), 1);
            QVERIFY2(log.all().contains(QStringLiteral("insecure redirect"), Qt::CaseInsensitive),
                     qPrintable(log.all()));
        });
    }

    // A redirect that stays on HTTPS is followed: the refusal above is about the scheme.
    void aDownloadSentToAnotherHttpsAddressIsFollowed() {
        guarded([&] {
            DevbackendProcess secure({}, DevbackendTls{});
            QVERIFY2(secure.startError().isEmpty(), qPrintable(secure.startError()));
            const QString apkPath = apkPathOf(secure);
            await(secure.post(
                QStringLiteral("/test/next"),
                QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                            {QStringLiteral("path"), apkPath},
                            {QStringLiteral("status"), 302},
                            {QStringLiteral("headers"),
                             QJsonObject{{QStringLiteral("Location"),
                                          secure.baseUrl().resolved(QUrl(apkPath)).toString() +
                                              QStringLiteral("?chunked=1")}}}}));
            MemorySecureStore store;
            BffClient client(store, secure.baseUrl(), trustingOptions(secure));
            const QString file = temp_.filePath(QStringLiteral("followed.exe"));

            await(client.downloadAppUpdate(apkPath, file, {}, 4096));

            QCOMPARE(QFileInfo(file).size(), qint64(4096));
        });
    }
};

QTEST_GUILESS_MAIN(BffTlsTest)
#include "tst_bff_tls.moc"
