// The update download: the body streamed into the target file with progress, the size
// reported as unknown when the reply does not give it, and no partial file left behind
// by a failure.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "api/bff_client.h"
#include "support/scripted_http_server.h"
#include "support/seeded_identity.h"
#include "support/task_runner.h"

namespace {

// Gives the same 200000 bytes on every call, so a test can send them and later compare the file
// with a second call. The index / 251 part shifts the pattern a little every 251 bytes: index * 7
// alone would repeat after 256 bytes, but here index 0 gives 0 while index 256 gives (1792 + 1) %
// 256 = 1. A body with a piece dropped or swapped would therefore not compare equal.
QByteArray installerBytes() {
    QByteArray bytes;
    for (int index = 0; index < 200000; ++index) {
        bytes.append(static_cast<char>((index * 7 + index / 251) % 256));
    }
    return bytes;
}

// A file that cannot be opened reads as empty, just like an empty file. The callers compare with
// non-empty content, so a download that wrote nothing still fails their check.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One call of the progress callback, kept for checking after the download. The total is -1 when
// the size is not known.
struct Progress {
    qint64 received;
    qint64 total;
};

}  // namespace

class BffDownloadTest : public QObject {
    Q_OBJECT

private:
    ScriptedHttpServer server_;
    MemorySecureStore store_;
    // Declared after the store and the server, so it is destroyed before them: the client is built
    // on store_ and talks to server_.
    std::unique_ptr<BffClient> client_;
    std::unique_ptr<QTemporaryDir> folder_;
    QList<Progress> progress_;

    // Lies two folders below the temporary one, and a fresh temporary folder holds neither of
    // them. A successful download therefore also shows that the client makes the folders on the
    // way. Needs folder_, which init() sets.
    QString target() const {
        return folder_->filePath(QStringLiteral("updates/nested/zemora-update-8.exe"));
    }

    // Runs one download to its end and records each progress call in progress_. The list is
    // emptied in init() and not here, so a second download in the same test would append to the
    // steps of the first.
    TaskOutcome<void> download(const QString& address) {
        return runTask(
            client_->downloadAppUpdate(address, target(), [this](qint64 received, qint64 total) {
                progress_.append({received, total});
            }));
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so every row starts
    // with an empty server, an empty progress list and a new folder.
    void init() {
        server_.reset();
        progress_.clear();
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder and
        // whatever the last test left in it.
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        store_ = MemorySecureStore();
        seeded::intoStore(store_);
        BffClientOptions options;
        // Keeps the row whose data stops halfway quick, yet stays far above the 20 and 30 ms gaps
        // between pieces, so a reply that is merely slow does not time out.
        options.downloadReceiveTimeout = std::chrono::milliseconds(500);
        client_ = std::make_unique<BffClient>(store_, server_.baseUrl(), options);
        // The client has to hold a token and a device id here. Without them addressResolution()
        // would find no identity headers simply because there was nothing to send.
        QVERIFY(runTask(client_->loadToken()).succeeded());
    }

    void streamsTheFileWithProgress_data() {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<bool>("sizeKnown");

        QTest::newRow("with Content-Length") << false << false << true;
        QTest::newRow("chunked, no length") << true << false << false;
        // Content-Length counts the compressed bytes here, while progress counts the unpacked
        // ones. The two cannot be compared, so the total has to be -1 although the header is
        // there.
        QTest::newRow("compressed: the length is not the file's") << false << true << false;
    }

    void streamsTheFileWithProgress() {
        QFETCH(bool, chunked);
        QFETCH(bool, deflated);
        QFETCH(bool, sizeKnown);

        const QByteArray bytes = installerBytes();
        ScriptedReply reply = ScriptedReply::text(200, bytes, "application/octet-stream");
        if (deflated) {
            // zlib-wrapped deflate; qCompress puts a 4-byte length in front of it.
            reply.body = qCompress(bytes).mid(4);
            reply.headers.emplaceBack("Content-Encoding", "deflate");
        }
        reply.chunked = chunked;
        // Four pieces with pauses between them reach the client over about 90 ms, which gives it
        // the chance to report progress more than once.
        reply.pieces = 4;
        reply.pieceGap = std::chrono::milliseconds(30);
        server_.enqueue(reply);

        const auto outcome = download(QStringLiteral("/downloads/zemora-1.0.4.exe"));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(readFile(target()), bytes);

        // Asks for two steps and not four, since the network may join pieces before the client
        // reads them.
        QVERIFY2(progress_.size() >= 2, "progress was not reported as the bytes came");
        qint64 previous = 0;
        for (const Progress& step : progress_) {
            // Strictly greater, with the start at 0: a first step of 0 bytes or a step that
            // repeats the last count fails.
            QVERIFY(step.received > previous);
            previous = step.received;
            QCOMPARE(step.total, sizeKnown ? qint64(bytes.size()) : qint64(-1));
        }
        // Holds for the compressed row too, so received counts the bytes as written to the file:
        // 200000, not the smaller number sent.
        QCOMPARE(progress_.last().received, qint64(bytes.size()));
    }

    void replacesAnOlderFile() {
        QVERIFY(QDir().mkpath(QFileInfo(target()).absolutePath()));
        QFile old(target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Far longer than the 13 bytes of the new content. If the client wrote over the old file
        // without truncating it, the rest of the 'o' bytes would remain and the comparison would
        // fail.
        old.write(QByteArray(500000, 'o'));
        old.close();

        server_.enqueue(ScriptedReply::text(200, "new installer", "application/octet-stream"));
        const auto outcome = download(QStringLiteral("/downloads/x.exe"));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(readFile(target()), QByteArray("new installer"));
    }

    void failureLeavesNoFile_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("olderFileThere");
        QTest::addColumn<QString>("expected");

        // The endings travel through the table as int, which Qt Test can store without registering
        // the enum; the test casts them back.
        const int complete = int(ScriptedReply::Ending::complete);
        QTest::newRow("not found")
            << 404 << complete << false << QStringLiteral("BffHttpError status=404");
        QTest::newRow("server error over an older file")
            << 500 << complete << true << QStringLiteral("BffHttpError status=500");
        // The reply starts with status 200, but a body that breaks off is reported as a failure
        // without a status, just like one that stalls.
        QTest::newRow("connection dropped halfway")
            << 200 << int(ScriptedReply::Ending::cutOff) << false
            << QStringLiteral("BffHttpError status=none");
        QTest::newRow("data stops halfway") << 200 << int(ScriptedReply::Ending::hang) << true
                                            << QStringLiteral("BffHttpError status=none");
    }

    void failureLeavesNoFile() {
        QFETCH(int, status);
        QFETCH(int, ending);
        QFETCH(bool, olderFileThere);
        QFETCH(QString, expected);

        if (olderFileThere) {
            QVERIFY(QDir().mkpath(QFileInfo(target()).absolutePath()));
            QFile old(target());
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The file is closed when old leaves this block, so the text is on disk and the handle
            // released before the download starts.
            old.write("older");
        }
        ScriptedReply reply =
            ScriptedReply::text(status, installerBytes(), "application/octet-stream");
        reply.pieces = 4;
        reply.pieceGap = std::chrono::milliseconds(20);
        reply.ending = static_cast<ScriptedReply::Ending>(ending);
        server_.enqueue(reply);

        const auto outcome = download(QStringLiteral("/downloads/x.exe"));
        QCOMPARE(outcome.failure(), expected);
        // Also covers the rows with an older file: after a failure that file is gone as well, even
        // when the server answered 500 and sent no installer. A caller cannot count on an earlier
        // download surviving.
        QVERIFY2(!QFile::exists(target()), "a partial file was left behind");
    }

    void unwritableTargetFailsBeforeAsking() {
        // A file where the target's folder should be.
        QFile blocker(folder_->filePath(QStringLiteral("updates")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const auto outcome = download(QStringLiteral("/downloads/x.exe"));
        QVERIFY(outcome.failed());
        QVERIFY2(outcome.failure().contains(QStringLiteral("could not write")),
                 qPrintable(outcome.failure()));
        // No reply was queued, and none is needed: the target is opened before the request goes
        // out, so a local write problem costs no traffic.
        QVERIFY(server_.requests().isEmpty());
    }

    void errorBodyIsNotWrittenButCarried() {
        server_.enqueue(ScriptedReply::json(
            403, QJsonObject{{QStringLiteral("error"), QStringLiteral("expired link")}}));
        const auto outcome = download(QStringLiteral("/downloads/x.exe"));
        const auto error = outcome.errorAs<BffHttpError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->body()->toObject().value(QStringLiteral("error")).toString(),
                 QStringLiteral("expired link"));
        // The body of a 403 goes into the error as parsed JSON. It is not counted as downloaded
        // bytes, so the callback stays silent.
        QVERIFY(progress_.isEmpty());
    }

    void addressResolution_data() {
        QTest::addColumn<QString>("address");  // %1: the server's origin
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");

        QTest::newRow("path") << QStringLiteral("/downloads/zemora-1.0.4.exe")
                              << QStringLiteral("/downloads/zemora-1.0.4.exe") << QString();
        QTest::newRow("full address")
            << QStringLiteral("%1/cdn/zemora.exe?chunked=1") << QStringLiteral("/cdn/zemora.exe")
            << QStringLiteral("chunked=1");
    }

    void addressResolution() {
        QFETCH(QString, address);
        QFETCH(QString, path);
        QFETCH(QString, query);

        server_.enqueue(ScriptedReply::text(200, "x", "application/octet-stream"));
        // The full address adds its own slash after the origin, so this text must not end in one;
        // otherwise the path would arrive as //cdn/zemora.exe.
        const QString origin = server_.baseUrl().toString();
        // arg() is called just for the row with a place marker, because QString prints a warning
        // when it finds none to fill.
        const auto outcome =
            download(address.contains(QStringLiteral("%1")) ? address.arg(origin) : address);
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        // value(0) gives an empty request when none arrived, so the checks below fail with a
        // message instead of reading past the end of the list.
        const RecordedRequest request = server_.requests().value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.query.value_or(QString()), query);
        // The download works signed out too; it never carries the identity.
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("X-Device-Id"));
    }
};

// Gives the tests a QCoreApplication, and so an event loop for the network and the timers, without
// needing a display.
QTEST_GUILESS_MAIN(BffDownloadTest)
#include "tst_bff_download.moc"
