// The client's time-outs, with short values given at construction: a connection that is
// never made, a reply that stops coming, and slow replies that keep coming.

#include <QTemporaryDir>
#include <QTest>

#include "api/bff_client.h"
#include "support/memory_secure_store.h"
#include "support/scripted_http_server.h"
#include "support/task_runner.h"
#include "support/unanswered_listener.h"

using std::chrono::milliseconds;

// Registers the duration type with Qt's meta-type system, through which addColumn and QFETCH store
// and read the millisecond columns of slowButSteadyReplies.
Q_DECLARE_METATYPE(milliseconds)

namespace {

// All three limits have the same type, so swapped arguments still compile: the order is connect,
// receive, download. Tests aimed at one limit give it 200 ms and the others 10 s, past the 5 s
// they allow runTask, so no other limit can end the request in time.
BffClientOptions shortTimeouts(milliseconds connect, milliseconds receive, milliseconds download) {
    BffClientOptions options;
    options.connectTimeout = connect;
    options.receiveTimeout = receive;
    options.downloadReceiveTimeout = download;
    return options;
}

}  // namespace

// Each test scripts a peer, builds its own client with its own limits and runs one request under a
// longer outer deadline in runTask. The outcome then tells a request that failed by itself from
// one that never finished.
class BffTimeoutsTest : public QObject {
    Q_OBJECT

private:
    MemorySecureStore store_;

private slots:
    void connectionNeverMade() {
        UnansweredListener listener;
        BffClient client(
            store_, listener.baseUrl(),
            shortTimeouts(milliseconds(200), milliseconds(10000), milliseconds(10000)));
        const auto outcome = runTask(client.me(), std::chrono::seconds(5));
        QVERIFY2(outcome.finished, "the connect time-out did not end the request");
        QCOMPARE(outcome.failure(), QStringLiteral("BffHttpError status=none"));
        // A reply that never comes gives the same "status=none", so only the word "connect" in the
        // message proves which limit fired.
        QVERIFY2(QString::fromUtf8(outcome.errorAs<BffHttpError>()->what())
                     .contains(QStringLiteral("connect")),
                 outcome.errorAs<BffHttpError>()->what());
    }

    void replyNeverComes() {
        ScriptedHttpServer server;
        ScriptedReply silent;
        silent.silent = true;
        server.enqueue(silent);
        BffClient client(
            store_, server.baseUrl(),
            shortTimeouts(milliseconds(10000), milliseconds(200), milliseconds(10000)));
        const auto outcome = runTask(client.me(), std::chrono::seconds(5));
        QVERIFY2(outcome.finished, "the receive time-out did not end the request");
        QCOMPARE(outcome.failure(), QStringLiteral("BffHttpError status=none"));
        // One recorded request proves that the connection stood and the request arrived, so the
        // wait for the reply is what failed. It also rules out a silent retry.
        QCOMPARE(server.requests().size(), 1);
    }

    void replyStopsHalfway() {
        ScriptedHttpServer server;
        ScriptedReply stalled = ScriptedReply::json(
            200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ACTIVE")}});
        stalled.pieces = 2;
        stalled.ending = ScriptedReply::Ending::hang;
        server.enqueue(stalled);
        BffClient client(
            store_, server.baseUrl(),
            shortTimeouts(milliseconds(10000), milliseconds(200), milliseconds(10000)));
        const auto outcome = runTask(client.me(), std::chrono::seconds(5));
        // The scripted status is 200, yet a reply that stalls partway must be reported without any
        // status.
        QCOMPARE(outcome.failure(), QStringLiteral("BffHttpError status=none"));
    }

    // Slow replies that keep delivering: the connect time-out must not fire once the
    // connection stands, and the receive time-out counts silence, not the whole reply.
    void slowButSteadyReplies_data() {
        QTest::addColumn<bool>("download");
        QTest::addColumn<milliseconds>("firstByteDelay");
        QTest::addColumn<milliseconds>("pieceGap");
        QTest::addColumn<bool>("succeeds");

        // connect 150 ms, receive 400 ms, download 1500 ms
        QTest::newRow("first byte after the connect time-out")
            << false << milliseconds(300) << milliseconds(0) << true;
        // Four pieces leave three gaps of 200 ms, about 600 ms in all. That is over the 400 ms
        // receive limit, but no single silence is.
        QTest::newRow("pieces within the receive time-out, whole reply longer")
            << false << milliseconds(0) << milliseconds(200) << true;
        QTest::newRow("gap beyond the receive time-out")
            << false << milliseconds(0) << milliseconds(900) << false;
        // 900 ms fails an ordinary request at 400 ms but fits the 1500 ms download limit. The
        // three gaps add up to about 2700 ms, so downloads too must count silence and not total
        // time.
        QTest::newRow("download: same gap within its own time-out")
            << true << milliseconds(0) << milliseconds(900) << true;
    }

    void slowButSteadyReplies() {
        QFETCH(bool, download);
        QFETCH(milliseconds, firstByteDelay);
        QFETCH(milliseconds, pieceGap);
        QFETCH(bool, succeeds);

        ScriptedHttpServer server;
        ScriptedReply reply = ScriptedReply::json(
            200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ACTIVE")},
                             {QStringLiteral("padding"), QString(64, QLatin1Char('x'))}});
        reply.delay = firstByteDelay;
        // A gap needs at least two pieces to show, so rows without one send the body whole.
        reply.pieces = pieceGap.count() > 0 ? 4 : 1;
        reply.pieceGap = pieceGap;
        server.enqueue(reply);
        BffClient client(store_, server.baseUrl(),
                         shortTimeouts(milliseconds(150), milliseconds(400), milliseconds(1500)));

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Both branches must give the same outcome type, so the lambda awaits me() and drops its
        // result. The client is passed as a parameter, not captured: the lambda is a temporary,
        // and captures would die with it while the coroutine may still be running.
        const auto outcome =
            download
                ? runTask(client.downloadAppUpdate(QStringLiteral("/downloads/file"),
                                                   folder.filePath(QStringLiteral("file")), {}),
                          std::chrono::seconds(10))
                : runTask([](BffClient& c) -> QCoro::Task<> { co_await c.me(); }(client),
                          std::chrono::seconds(10));
        QVERIFY2(outcome.finished, "the request never ended");
        QVERIFY2(outcome.succeeded() == succeeds, qPrintable(outcome.describe()));
    }
};

QTEST_GUILESS_MAIN(BffTimeoutsTest)
#include "tst_bff_timeouts.moc"
