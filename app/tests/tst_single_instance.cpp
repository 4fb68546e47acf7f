// One running copy per user, on real local sockets: a later start hands over to the running
// copy (in another process, or in this one), a socket left by a copy that was killed does not
// block the next start, a copy that hangs is not joined, and a stranger's message on the
// socket raises nothing. The running copies of other processes are single_instance_holder.

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/single_instance.h"

namespace {

constexpr std::chrono::milliseconds shortTimeout{300};

// A running copy in a process of its own.
class Holder {
public:
    explicit Holder(const QString& name, const QStringList& extra = {}) {
        process_.setProgram(QStringLiteral(ZEMORA_SINGLE_INSTANCE_HOLDER));
        process_.setArguments(QStringList{name} + extra);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Holder() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // The next line it prints, or empty when none came in time.
    QString nextLine(int timeoutMs = 10000) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(timeoutMs)) {
                return {};
            }
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    // Ends it at once, as a crash does: it removes nothing behind it.
    void kill() {
        process_.kill();
        process_.waitForFinished();
    }
    // It has ended by itself, or does within 10 s.
    bool ended() {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(10000);
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString name_;

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        name_ = dir_->filePath(QStringLiteral("zemora-vpn-app"));
    }

    void aLaterStartHandsOverToTheRunningProcess() {
        Holder running(name_);
        QCOMPARE(running.nextLine(), QStringLiteral("first"));

        SingleInstance later(name_);
        QCOMPARE(later.start(), SingleInstance::Start::handedOver);
        QVERIFY(!later.listening());
        QCOMPARE(running.nextLine(), QStringLiteral("activation requested"));

        // Every later start is heard, not only the first.
        SingleInstance another(name_);
        QCOMPARE(another.start(), SingleInstance::Start::handedOver);
        QCOMPARE(running.nextLine(), QStringLiteral("activation requested"));
    }

    void theFirstStartListensAndHearsLaterOnes() {
        SingleInstance first(name_);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start(), SingleInstance::Start::first);
        QVERIFY(first.listening());

        // A later start in another process; this one must keep serving while it waits.
        Holder later(name_);
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(later.nextLine(), QStringLiteral("handedOver"));
        QVERIFY(later.ended());
        QCOMPARE(later.process().exitCode(), 0);
    }

    // A copy killed with SIGKILL leaves its socket file; the next start takes its place,
    // and a start after that finds the new copy.
    void aSocketLeftByAKilledCopyDoesNotBlock() {
        {
            Holder crashed(name_);
            QCOMPARE(crashed.nextLine(), QStringLiteral("first"));
            crashed.kill();
        }
        QVERIFY2(QFileInfo::exists(name_), "the killed copy should leave its socket behind");

        SingleInstance next(name_);
        QSignalSpy asked(&next, &SingleInstance::activationRequested);
        QCOMPARE(next.start(), SingleInstance::Start::first);
        QVERIFY(next.listening());

        Holder after(name_);
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(after.nextLine(), QStringLiteral("handedOver"));
    }

    // A copy that accepts and never answers (it hangs) is not joined, and is not replaced
    // either: this start ends instead of driving the tunnel beside it.
    void aCopyThatDoesNotAnswerIsNotReplaced() {
        Holder hung(name_, {QStringLiteral("--mute")});
        QCOMPARE(hung.nextLine(), QStringLiteral("listening"));

        SingleInstance later(name_, shortTimeout);
        QCOMPARE(later.start(), SingleInstance::Start::unanswered);
        QVERIFY(!later.listening());
        QVERIFY(QFileInfo::exists(name_));
    }

    // Only the app's own request raises the window; anything else is dropped.
    void aStrangersMessageRaisesNothing_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("another line") << QByteArray("hello\n");
        QTest::newRow("the request without its line end") << QByteArray("activate");
        QTest::newRow("a long line") << QByteArray(4096, 'a') + '\n';
    }

    void aStrangersMessageRaisesNothing() {
        QFETCH(QByteArray, message);

        SingleInstance first(name_);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.start(), SingleInstance::Start::first);

        QLocalSocket stranger;
        stranger.connectToServer(name_);
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write(message);
        QVERIFY(stranger.waitForBytesWritten(5000));
        if (message.endsWith('\n')) {
            // Dropped: the copy hangs up without an answer.
            QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(stranger.readAll(), QByteArray());
        }
        QTest::qWait(100);
        QCOMPARE(asked.count(), 0);
        // The app's own request after it is still heard; nothing before it was.
        // (Served while waiting here: the later start blocks in its own process.)
        Holder later(name_);
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(later.nextLine(), QStringLiteral("handedOver"));
    }

    void theNameIsInTheUsersRuntimeFolder() {
        const QString name = SingleInstance::nameForThisUser();
        QCOMPARE(QFileInfo(name).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
