// The app's own log for support: what the scrubber takes out (and leaves), the rotation that
// keeps the log small, a log that never holds the installation's secrets, and the diagnostics
// report built from it.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/diagnostics_report.h"
#include "core/app_log.h"
#include "core/log_scrubber.h"

namespace {

// The token carries no marker of its own, so tests that expect it gone register it through
// setKnownSecrets first. The number has sixteen digits, and its digits come back in groups of four
// in some texts below.
const QString token = QStringLiteral("tok_9f8e7d6c5b4a3f2e1d0c");
const QString number = QStringLiteral("4821739056124873");
const QString email = QStringLiteral("ana.perez+vpn@example.org");

// Gives an empty array when the file cannot be opened, so a caller looking for the absence of
// something must first check that there are bytes at all.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Works on three levels: the scrubber on plain strings, AppLog on real files in a temporary
// directory, and the report on fixed fields. The log tests that write pass a function returning
// "T" in place of the time, which makes whole lines predictable.
class AppLogTest : public QObject {
    Q_OBJECT

private slots:
    void scrubbing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrubbed");
        QTest::newRow("a bare account number") << "login 4821739056124873 ok"
                                               << "login [account number] ok";
        // The full stop after the last group is not part of the number and must survive.
        QTest::newRow("grouped by spaces") << "number 4821 7390 5612 4873."
                                           << "number [account number].";
        QTest::newRow("grouped by hyphens") << "4821-7390-5612-4873"
                                            << "[account number]";
        QTest::newRow("in a top-up address")
            << "opening https://zemora.app/topup#account=4821739056124873"
            << "opening https://zemora.app/topup#account=[account number]";
        QTest::newRow("in a reply body")
            << R"(reply {"accountNumber":"4821739056124873","token":"abc.def"})"
            << R"(reply {"accountNumber":"[account number]","token":"[token]"})";
        QTest::newRow("an authorization header") << "Authorization: Bearer eyJhbGciOi.J9x"
                                                 << "Authorization: Bearer [token]";
        // The token's value ends at the ampersand, so the next parameter stays readable.
        QTest::newRow("a token in a query") << "GET /x?token=abc123&y=1"
                                            << "GET /x?token=[token]&y=1";
        QTest::newRow("an e-mail address")
            << "code sent to ana.perez+vpn@example.org (resend in 60 s)"
            << "code sent to [e-mail] (resend in 60 s)";
        // What support needs stays.
        QTest::newRow("a longer run of digits is not a number") << "id 48217390561248731"
                                                                << "id 48217390561248731";
        // Together with the seventeen digits above, this fixes the length at exactly sixteen: one
        // digit more or fewer leaves the text alone.
        QTest::newRow("fifteen digits are not a number") << "482173905612487"
                                                         << "482173905612487";
        QTest::newRow("addresses and times stay")
            << "2027-01-02T09:00:00Z vpn: connected 203.0.113.7"
            << "2027-01-02T09:00:00Z vpn: connected 203.0.113.7";
        // Hyphenated groups of four also occur in account numbers, but these contain letters and
        // must not be taken for one.
        QTest::newRow("a device id stays") << "device 1f0c2b8e-4a7d-4c1b-9e3f-2a6b8c0d1e4f"
                                           << "device 1f0c2b8e-4a7d-4c1b-9e3f-2a6b8c0d1e4f";
    }

    void scrubbing() {
        QFETCH(QString, text);
        QFETCH(QString, scrubbed);
        // A fresh scrubber knows no secrets, so the rows exercise recognition by shape and context
        // alone.
        QCOMPARE(LogScrubber().scrub(text), scrubbed);
    }

    void knownSecretsGoWhereverTheyStand() {
        LogScrubber scrubber;
        // The null entry must be ignored, since an empty string matches at every position. A
        // registered number comes out as [token], not [account number], so known secrets take
        // precedence over the digit pattern.
        scrubber.setKnownSecrets({token, QString(), number});
        QCOMPARE(scrubber.scrub(u"qml: session "_qs + token + u" for "_qs + number),
                 u"qml: session [token] for [token]"_qs);
    }

    // Whatever the app writes, the file never holds the installation's secrets.
    void theLogHoldsNoSecret() {
        QTemporaryDir dir;
        // Nothing here creates the logs directory, so AppLog has to. The limit of 4096 bytes
        // leaves room for all four lines in one file, which matters because only the current file
        // is searched below.
        AppLog log(dir.filePath(QStringLiteral("logs/zemora.log")), 4096,
                   [] { return QStringLiteral("T"); });
        // Secrets must be registered before the first write, because the check below reads what
        // actually reached the disk.
        log.scrubber().setKnownSecrets({token, number});
        log.write(u"session: signed in with "_qs + token);
        log.write(u"warning Request to /api/me?token="_qs + token + u" failed"_qs);
        log.write(u"vpn: error: Bad state: "_qs + number + u"\nline of "_qs + email);
        // The grouped number differs from the registered string, so only the digit pattern can
        // catch it.
        log.write(u"recovery for "_qs + email + u" as 4821 7390 5612 4873"_qs);
        const QByteArray bytes = fileBytes(log.path());
        QVERIFY(!bytes.isEmpty());
        // The grouped fragment is searched for separately; looking for the unbroken number would
        // miss it.
        for (const QString& secret : {token, number, email, u"4821 7390"_qs}) {
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
        }
        // One line per event, a line break inside an event kept visible.
        QCOMPARE(log.recentLines(10).size(), 4);
        QCOMPARE(log.recentLines(10).at(2),
                 u"T vpn: error: Bad state: [token] | line of [e-mail]"_qs);
    }

    // Each line is ten characters plus a line break, so 200 lines need at least 2200 bytes. Two
    // files of at most 1000 bytes cannot hold that, and the oldest lines have to be dropped.
    void rotationKeepsTheLogSmall() {
        QTemporaryDir dir;
        const qint64 limit = 1000;
        AppLog log(dir.filePath(QStringLiteral("zemora.log")), limit,
                   [] { return QStringLiteral("T"); });
        for (int i = 0; i < 200; ++i) {
            // Padding to three digits makes text order equal to number order, which the comparison
            // at the end relies on: "099" sorts before "100", while "99" would not.
            log.write(u"line "_qs + QString::number(i).rightJustified(3, u'0'));
        }
        QVERIFY(QFile::exists(log.path() + u".1"_qs));
        QVERIFY(QFile(log.path()).size() <= limit);
        QVERIFY(QFile(log.path() + u".1"_qs).size() <= limit);
        // The newest lines, across the two files, oldest first.
        QCOMPARE(log.recentLines(3),
                 (QStringList{u"T line 197"_qs, u"T line 198"_qs, u"T line 199"_qs}));
        // Asking for more lines than exist returns those there are. The strict comparison below
        // then rules out both disorder and duplicates where the two files join.
        const QStringList all = log.recentLines(1000);
        QVERIFY(all.size() > 3);
        QCOMPARE(all.last(), u"T line 199"_qs);
        for (int i = 1; i < all.size(); ++i) {
            QVERIFY2(all[i - 1] < all[i], qPrintable(all[i]));
        }
    }

    // Nothing is written first, so reading has to yield an empty list rather than fail.
    void aMissingLogHasNoLines() {
        QTemporaryDir dir;
        AppLog log(dir.filePath(QStringLiteral("zemora.log")));
        QVERIFY(log.recentLines(5).isEmpty());
    }

    void diagnosticsReport() {
        LogScrubber scrubber;
        scrubber.setKnownSecrets({token});
        // Designated initialisers must follow the order in which the fields are declared. The
        // service text holds a line break and an e-mail address, the log lines a token, so both
        // parts need scrubbing.
        const DiagnosticsReport report{
            .appVersion = QStringLiteral("1.0.3 (7)"),
            .platform = QStringLiteral("Debian GNU/Linux 12 (linux 6.1, x86_64)"),
            .service = u"no tunnel running\n  sing-box: started for "_qs + email,
            .logLines = {u"T vpn: connected"_qs, u"T token "_qs + token}};
        // The line break in the service text is kept here, whereas the log folds one into " | ".
        // The count in the heading matches the two log lines passed in.
        QCOMPARE(report.text(scrubber),
                 u"Zemora VPN 1.0.3 (7)\n"
                 u"Platform: Debian GNU/Linux 12 (linux 6.1, x86_64)\n"
                 u"Service: no tunnel running\n"
                 u"  sing-box: started for [e-mail]\n"
                 u"App log (last 2 lines):\n"
                 u"  T vpn: connected\n"
                 u"  T token [token]\n"_qs);
        // The text depends on the machine running the test, so only its presence can be checked.
        QVERIFY(!DiagnosticsReport::thisPlatform().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppLogTest)
#include "tst_app_log.moc"
