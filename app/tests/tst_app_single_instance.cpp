// The app's own executable started twice, as a user double-clicks it twice: the second start
// hands over to the first and exits 0, and the first window comes to the front with the
// focus; a copy killed the hard way does not keep the next start from running. Runs with a
// runtime folder and keyring of its own (with-keyring), on the X server of the test run; the
// windows are watched through the X server.

#include <QtGui/qguiapplication_platform.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "support/devbackend_process.h"
#include "support/x11_windows.h"

namespace {

// One start of the executable, pointed at the stand-in backend.
class AppProcess {
public:
    explicit AppProcess(const QUrl& backend) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZEMORA_BFF_BASE_URL"), backend.toString());
        environment.insert(QStringLiteral("ZEMORA_IP_ECHO_URL"),
                           backend.toString() + QStringLiteral("/ip"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral(ZEMORA_APP_EXECUTABLE), QStringList());
    }
    ~AppProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }
    // Its window, once it shows; 0 when none showed in time.
    quint32 window() {
        quint32 found = 0;
        const bool shown = QTest::qWaitFor(
            [&] {
                const QList<quint32> windows = X11Windows::ofProcess(process_.processId());
                found = windows.isEmpty() ? 0 : windows.last();
                return found != 0;
            },
            20000);
        return shown ? found : 0;
    }
    QProcess& process() { return process_; }
    // It has ended by itself, or does within 15 s.
    bool ended() {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(15000);
    }

private:
    QProcess process_;
};

}  // namespace

class AppSingleInstanceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;

    // A window of another program over the app's, with the focus.
    static std::unique_ptr<QRasterWindow> coverWith() {
        auto other = std::make_unique<QRasterWindow>();
        other->setTitle(QStringLiteral("another app"));
        other->setGeometry(0, 0, 900, 1000);
        other->show();
        other->requestActivate();
        if (!QTest::qWaitForWindowActive(other.get())) {
            return nullptr;
        }
        return other;
    }

    static QString socketPath() {
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
               QStringLiteral("/zemora-vpn-app");
    }

private slots:
    void initTestCase() {
        QVERIFY2(qGuiApp->nativeInterface<QNativeInterface::QX11Application>(),
                 "needs the X server");
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    // Each case begins with no copy and no socket left by the one before.
    void init() { QFile::remove(socketPath()); }

    void aSecondStartRaisesTheFirst() {
        AppProcess first(backend_->baseUrl());
        const quint32 firstWindow = first.window();
        QVERIFY2(firstWindow != 0, "the first start showed no window");

        auto other = coverWith();
        QVERIFY(other);
        QTRY_COMPARE(X11Windows::focused(), quint32(other->winId()));
        QCOMPARE(X11Windows::stacking().last(), quint32(other->winId()));

        AppProcess second(backend_->baseUrl());
        QVERIFY(second.ended());
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);

        // The first one is on top, with the focus, and still runs.
        QTRY_COMPARE(X11Windows::stacking().last(), firstWindow);
        QTRY_COMPARE(X11Windows::focused(), firstWindow);
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(X11Windows::ofProcess(first.process().processId()), QList<quint32>{firstWindow});
    }

    // Killed, the first start leaves its socket behind; the next start runs all the same,
    // and becomes the one later starts hand over to.
    void aKilledCopyDoesNotBlockTheNext() {
        const QString socket = socketPath();
        {
            AppProcess crashed(backend_->baseUrl());
            QVERIFY(crashed.window() != 0);
            crashed.process().kill();
            QVERIFY(crashed.ended());
        }
        QVERIFY2(QFileInfo::exists(socket), qPrintable(socket + u" was not left behind"_qs));

        AppProcess next(backend_->baseUrl());
        QVERIFY2(next.window() != 0, "the next start showed no window");
        QCOMPARE(next.process().state(), QProcess::Running);

        AppProcess later(backend_->baseUrl());
        QVERIFY(later.ended());
        QCOMPARE(later.process().exitCode(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(AppSingleInstanceTest)
#include "tst_app_single_instance.moc"
