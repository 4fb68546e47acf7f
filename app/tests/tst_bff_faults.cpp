// The backend client against broken and hostile answers of the stand-in backend over HTTPS:
// a reply that never ends, one that stalls, one cut in the middle, hundreds of megabytes,
// wrong JSON types, nesting thousands deep, a wrong content type, a 200 with an HTML error
// page, a huge header. Each ends with a typed failure, well within the time-outs (the receive
// time-out is made short here), without reading more than the client's limit; the update
// download is held to the size its metadata announces before any digest is taken.

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "api/bff_client.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "vpn/egress_probe.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// Long enough that a busy machine does not starve a reply that is still coming (the size
// limit must be what ends those), short enough for the stalls.
constexpr milliseconds shortReceiveTimeout{1500};
// Every case must end well within the connect and receive time-outs together.
constexpr qint64 endsWithinMs = 10000;

QJsonObject order(const QString& path, const QJsonObject& answer) {
    QJsonObject whole = answer;
    whole.insert(QStringLiteral("method"), QStringLiteral("GET"));
    whole.insert(QStringLiteral("path"), path);
    if (!whole.contains(QStringLiteral("status"))) {
        whole.insert(QStringLiteral("status"), 200);
    }
    return whole;
}

QJsonObject fault(const QString& name) {
    return QJsonObject{{QStringLiteral("fault"), name}};
}

QJsonObject textBody(const QString& body, const QString& contentType) {
    return QJsonObject{
        {QStringLiteral("body"), body},
        {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), contentType}}}};
}

QString deeplyNested(int depth) {
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

}  // namespace

using AnswerOrder = QJsonObject;
Q_DECLARE_METATYPE(AnswerOrder)

class BffFaultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<QTemporaryDir> temp_;
    MemorySecureStore store_;
    std::unique_ptr<BffClient> client_;
    QString apkPath_;

    void orderAnswer(const QString& path, const QJsonObject& answer) {
        await(backend_->post(QStringLiteral("/test/next"), order(path, answer)));
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>(QStringList{}, DevbackendTls{});
        QVERIFY2(backend_->startError().isEmpty(), qPrintable(backend_->startError()));
        temp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(temp_->isValid());
    }

    void init() {
        guarded([&] {
            await(backend_->post(QStringLiteral("/test/reset"), QJsonObject{}));
            BffClientOptions options;
            options.receiveTimeout = shortReceiveTimeout;
            options.downloadReceiveTimeout = shortReceiveTimeout;
            client_ = std::make_unique<BffClient>(store_, backend_->baseUrl(),
                                                  trustingOptions(*backend_, options));
            const QJsonValue published = await(
                backend_->post(QStringLiteral("/test/publish-update"),
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0.4")},
                                           {QStringLiteral("build"), 8},
                                           {QStringLiteral("sizeBytes"), 100000}}));
            apkPath_ = published[QStringLiteral("apkPath")].toString();
        });
    }

    void cleanup() { client_.reset(); }

    void aBrokenReplyEndsInATypedFailure_data() {
        QTest::addColumn<AnswerOrder>("answer");
        // failureSummary of the failure, and a piece of its text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("saying");

        const QString noStatus = QStringLiteral("BffHttpError status=none");
        const QString malformed = QStringLiteral("MalformedReplyException");
        QTest::newRow("a reply that never ends")
            << fault("endless") << noStatus << "longer than 8 MiB";
        QTest::newRow("a reply that stalls") << fault("stall") << noStatus << "no data from";
        QTest::newRow("a reply cut in the middle") << fault("cut") << noStatus << "";
        QTest::newRow("300 MiB announced") << fault("huge-body") << noStatus << "longer than 8 MiB";
        // Qt reads a header line slowly and counts none of it as data: the receive time-out
        // ends it.
        QTest::newRow("a 16 MiB header") << fault("huge-header") << noStatus << "no data from";
        QTest::newRow("wrong JSON types")
            << QJsonObject{{QStringLiteral("body"), QJsonObject{{QStringLiteral("status"), 7},
                                                                {QStringLiteral("hasRecoveryEmail"),
                                                                 QStringLiteral("yes")}}}}
            << malformed << "status";
        QTest::newRow("an array where the object belongs")
            << QJsonObject{{QStringLiteral("body"), QJsonArray{1, 2}}} << malformed << "";
        QTest::newRow("nesting 5000 deep")
            << textBody(deeplyNested(5000), QStringLiteral("application/json")) << malformed << "";
        QTest::newRow("JSON sent as HTML")
            << textBody(QStringLiteral(R"({"status":"ACTIVE"})"), QStringLiteral("text/html"))
            << malformed << "";
        QTest::newRow("a 200 with an HTML error page")
            << textBody(QStringLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>"),
                        QStringLiteral("text/html; charset=utf-8"))
            << malformed << "";
        QTest::newRow("an error status with an endless body")
            << QJsonObject{{QStringLiteral("status"), 500},
                           {QStringLiteral("fault"), QStringLiteral("endless")}}
            << noStatus << "longer than 8 MiB";
    }

    void aBrokenReplyEndsInATypedFailure() {
        QFETCH(AnswerOrder, answer);
        QFETCH(QString, failure);
        QFETCH(QString, saying);
        guarded([&] {
            orderAnswer(QStringLiteral("/api/me"), answer);
            QElapsedTimer elapsed;
            elapsed.start();

            const auto outcome = runTask(client_->me(), seconds(30));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QCOMPARE(outcome.failure(), failure);
            QVERIFY2(elapsed.elapsed() < endsWithinMs,
                     qPrintable(QString::number(elapsed.elapsed())));
            QString text;
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception& error) {
                text = QString::fromUtf8(error.what());
            }
            QVERIFY2(text.contains(saying), qPrintable(text));
            // The failure's text never carries the body whole.
            QVERIFY2(text.size() < 400, qPrintable(QString::number(text.size())));
        });
    }

    // The update metadata: what the holder must not act on.
    void brokenUpdateMetadataIsRefused_data() {
        QTest::addColumn<AnswerOrder>("answer");
        QTest::addColumn<QString>("failure");
        const auto body = [](QJsonObject fields) {
            QJsonObject metadata{{QStringLiteral("version"), QStringLiteral("1.0.4")},
                                 {QStringLiteral("buildNumber"), 8},
                                 {QStringLiteral("apkPath"), QStringLiteral("/downloads/x.exe")},
                                 {QStringLiteral("sha256"), QString(64, QLatin1Char('a'))}};
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                metadata.insert(it.key(), it.value());
            }
            return QJsonObject{{QStringLiteral("body"), metadata}};
        };
        const QString malformed = QStringLiteral("MalformedReplyException");
        QTest::newRow("a build number as text")
            << body({{QStringLiteral("buildNumber"), QStringLiteral("8")}}) << malformed;
        QTest::newRow("a size as text")
            << body({{QStringLiteral("sizeBytes"), QStringLiteral("100000")}}) << malformed;
        QTest::newRow("a negative size") << body({{QStringLiteral("sizeBytes"), -1}}) << malformed;
        QTest::newRow("a fractional size")
            << body({{QStringLiteral("sizeBytes"), 1.5}}) << malformed;
        QTest::newRow("no digest")
            << body({{QStringLiteral("sha256"), QJsonValue(QJsonValue::Null)}}) << malformed;
        QTest::newRow("an endless metadata reply")
            << fault(QStringLiteral("endless")) << QStringLiteral("BffHttpError status=none");
    }

    void brokenUpdateMetadataIsRefused() {
        QFETCH(AnswerOrder, answer);
        QFETCH(QString, failure);
        guarded([&] {
            orderAnswer(QStringLiteral("/api/app/latest"), answer);

            const auto outcome = runTask(client_->latestAppUpdate(QStringLiteral("windows")));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QCOMPARE(outcome.failure(), failure);
        });
    }

    // The download goes to a file, not to memory: the announced size bounds it instead.
    void aBrokenDownloadLeavesNoFile_data() {
        QTest::addColumn<AnswerOrder>("answer");
        // The size the update's metadata announces.
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("saying");
        QTest::newRow("a download that never ends")
            << fault("endless") << qint64(100000) << "longer than the announced 100000 bytes";
        QTest::newRow("300 MiB for 100000 bytes")
            << fault("huge-body") << qint64(100000) << "the server sends 314572800 bytes";
        QTest::newRow("a length other than announced")
            << fault("stall") << qint64(100000)
            << "the server sends 4096 bytes, the update announced 100000";
        // The stall's length is 4096: announced so, the time-out is what ends it.
        QTest::newRow("a download that stalls")
            << fault("stall") << qint64(4096) << "no data from 127.0.0.1 for 1500 ms";
        QTest::newRow("a download cut in the middle") << fault("cut") << qint64(4096) << "";
        // Sent compressed (the download accepts that), so Qt drops the length and the count at
        // the end refuses it.
        QTest::newRow("a short file")
            << QJsonObject{{QStringLiteral("body"), QStringLiteral("MZ short")}} << qint64(100000)
            << "the update announced 100000";
    }

    void aBrokenDownloadLeavesNoFile() {
        QFETCH(AnswerOrder, answer);
        QFETCH(qint64, announced);
        QFETCH(QString, saying);
        guarded([&] {
            orderAnswer(apkPath_, answer);
            const QString file = temp_->filePath(QStringLiteral("update.exe"));
            qint64 largestProgress = 0;
            QElapsedTimer elapsed;
            elapsed.start();

            const auto outcome = runTask(
                client_->downloadAppUpdate(
                    apkPath_, file, [&](qint64 received, qint64) { largestProgress = received; },
                    announced),
                seconds(30));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QCOMPARE(outcome.failure(), QStringLiteral("BffHttpError status=none"));
            QVERIFY2(QString::fromUtf8(outcome.errorAs<BffHttpError>()->what()).contains(saying),
                     outcome.errorAs<BffHttpError>()->what());
            QVERIFY(!QFile::exists(file));
            QVERIFY2(largestProgress <= announced, qPrintable(QString::number(largestProgress)));
            QVERIFY2(elapsed.elapsed() < endsWithinMs,
                     qPrintable(QString::number(elapsed.elapsed())));
        });
    }

    // Without a length the size is known at the end only: a file one byte short of the
    // announced size is refused then, before anyone takes its digest.
    void aFileWithoutLengthIsMeasuredAtItsEnd() {
        guarded([&] {
            const QString file = temp_->filePath(QStringLiteral("chunked.exe"));

            const auto outcome = runTask(client_->downloadAppUpdate(
                apkPath_ + QStringLiteral("?chunked=1"), file, {}, 100001));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QVERIFY2(QString::fromUtf8(outcome.errorAs<BffHttpError>()->what())
                         .contains(QStringLiteral("the download has 100000 bytes, the update "
                                                  "announced 100001")),
                     outcome.errorAs<BffHttpError>()->what());
            QVERIFY(!QFile::exists(file));
            // The same file at its announced size is taken.
            await(client_->downloadAppUpdate(apkPath_ + QStringLiteral("?chunked=1"), file, {},
                                             100000));
            QCOMPARE(QFileInfo(file).size(), qint64(100000));
        });
    }

    // Without an announced size the download may still not grow without end.
    void anUnannouncedDownloadStopsAtTheCeiling() {
        guarded([&] {
            BffClientOptions options;
            options.maxUnannouncedDownloadBytes = 2 * 1024 * 1024;
            BffClient client(store_, backend_->baseUrl(), trustingOptions(*backend_, options));
            orderAnswer(apkPath_, fault(QStringLiteral("endless")));
            const QString file = temp_->filePath(QStringLiteral("unannounced.exe"));

            const auto outcome = runTask(client.downloadAppUpdate(apkPath_, file, {}));

            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QVERIFY2(QString::fromUtf8(outcome.errorAs<BffHttpError>()->what())
                         .contains(QStringLiteral("longer than 2 MiB")),
                     outcome.errorAs<BffHttpError>()->what());
            QVERIFY(!QFile::exists(file));
        });
    }

    // The exit-address probe gives no address for any of them, within its own time-out.
    void aBrokenEchoGivesNoAddress_data() {
        QTest::addColumn<AnswerOrder>("answer");
        QTest::newRow("an answer that never ends") << fault("endless");
        QTest::newRow("an answer that stalls") << fault("stall");
        QTest::newRow("an answer cut in the middle") << fault("cut");
        QTest::newRow("300 MiB announced") << fault("huge-body");
        QTest::newRow("a 16 MiB header") << fault("huge-header");
        QTest::newRow("5000 bytes of text")
            << textBody(QString(5000, QLatin1Char('1')), QStringLiteral("text/plain"));
    }

    void aBrokenEchoGivesNoAddress() {
        QFETCH(AnswerOrder, answer);
        guarded([&] {
            orderAnswer(QStringLiteral("/ip"), answer);
            const EgressProbe probe(backend_->baseUrl().resolved(QUrl(QStringLiteral("/ip"))),
                                    shortReceiveTimeout, backend_->authorities());
            QElapsedTimer elapsed;
            elapsed.start();

            const auto outcome = runTask(probe.probe(), seconds(30));

            QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
            QCOMPARE(*outcome.value, std::nullopt);
            QVERIFY2(elapsed.elapsed() < endsWithinMs,
                     qPrintable(QString::number(elapsed.elapsed())));
            // The echo answers normally again afterwards.
            QCOMPARE(await(probe.probe()), std::optional<QString>(QStringLiteral("203.0.113.7")));
        });
    }

    // The limit is the client's: a smaller one cuts a reply that a larger one reads.
    void theReplyLimitIsTheClients() {
        guarded([&] {
            const QString padding(64 * 1024, QLatin1Char(' '));
            const QJsonObject answer = textBody(padding + QStringLiteral(R"({"status":"ACTIVE"})"),
                                                QStringLiteral("application/json"));
            orderAnswer(QStringLiteral("/api/me"), answer);
            QCOMPARE(await(client_->me()).status, SubscriptionStatus::active);

            BffClientOptions options;
            options.maxReplyBytes = 32 * 1024;
            BffClient small(store_, backend_->baseUrl(), trustingOptions(*backend_, options));
            orderAnswer(QStringLiteral("/api/me"), answer);
            const auto outcome = runTask(small.me());
            QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
            QVERIFY2(QString::fromUtf8(outcome.errorAs<BffHttpError>()->what())
                         .contains(QStringLiteral("longer than 32768 bytes")),
                     outcome.errorAs<BffHttpError>()->what());
        });
    }
};

QTEST_GUILESS_MAIN(BffFaultsTest)
#include "tst_bff_faults.moc"
