// The app's entry among the programs started at log-in, on this platform's own store: the
// XDG autostart folder on Linux (a folder of the test's own), the current user's Run key on
// Windows (the prefix's registry under Wine). What one entry writes, another reads back, and
// the command it leaves starts the program, quoted, with the autostart argument.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/login_item.h"

namespace {

// The command line the platform's store holds for the app, empty when it holds none.
QString storedCommand() {
#ifdef Q_OS_WIN
    const QSettings run(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
    return run.value(QStringLiteral("Zemora VPN")).toString();
#else
    QFile entry(qEnvironmentVariable("XDG_CONFIG_HOME") +
                QStringLiteral("/autostart/zemora.desktop"));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(u'\n')) {
        if (line.startsWith(u"Exec=")) {
            return line.mid(5);
        }
    }
    return {};
#endif
}

}  // namespace

class LoginItemTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir config_;

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Linux: the autostart entry goes to a configuration folder of the test's own.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void cleanup() { QVERIFY(LoginItem::forPlatform(QStringLiteral("unused"))->setEnabled(false)); }

    void entryIsWrittenReadBackAndRemoved_data() {
        QTest::addColumn<QString>("program");
#ifdef Q_OS_WIN
        QTest::newRow("plain") << QStringLiteral("C:/Program Files/Zemora/zemora.exe");
        QTest::newRow("unicode") << QStringLiteral(u"C:/Users/Jos\u00e9/Zemora VPN/zemora.exe");
#else
        QTest::newRow("plain") << QStringLiteral("/usr/bin/zemora");
        QTest::newRow("spaces") << QStringLiteral("/opt/Zemora VPN/zemora");
#endif
    }

    void entryIsWrittenReadBackAndRemoved() {
        QFETCH(QString, program);
        const auto item = LoginItem::forPlatform(program);
        QVERIFY(!item->enabled());
        QVERIFY(storedCommand().isEmpty());

        QVERIFY(item->setEnabled(true));
        QVERIFY(item->enabled());
        // Another entry of the same store sees it: it is kept by the platform, not the object.
        QVERIFY(LoginItem::forPlatform(program)->enabled());
        const QString command = storedCommand();
        QVERIFY2(command.endsWith(QStringLiteral("\" ") + LoginItem::autostartArgument),
                 qPrintable(command));
#ifdef Q_OS_WIN
        QCOMPARE(command, u'"' + QString(program).replace(u'/', u'\\') + QStringLiteral("\" ") +
                              LoginItem::autostartArgument);
#else
        QCOMPARE(command, u'"' + program + QStringLiteral("\" ") + LoginItem::autostartArgument);
#endif

        // Writing it again replaces it, for a program that has moved.
        const auto moved = LoginItem::forPlatform(program + QStringLiteral("-moved"));
        QVERIFY(moved->setEnabled(true));
        QVERIFY(storedCommand().contains(QStringLiteral("-moved\" ")));

        QVERIFY(item->setEnabled(false));
        QVERIFY(!item->enabled());
        QVERIFY(storedCommand().isEmpty());
        // Removing what is not there is no failure.
        QVERIFY(item->setEnabled(false));
    }
};

QTEST_GUILESS_MAIN(LoginItemTest)
#include "tst_login_item.moc"
