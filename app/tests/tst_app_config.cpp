/*
 * Checks how the app's settings come together from built-in defaults and environment variables.
 * Tests that override something fill a QProcessEnvironment of their own and pass it to
 * AppConfig::load, rather than changing the variables of the running process. Each _data function
 * supplies the rows for the test of the same name, which fetches the columns by name and type.
 * Default addresses are read back from AppConfig::builtIn instead of being written out, so a new
 * default does not break the override tests. A value that cannot be used has to surface as an
 * AppConfigError.
 */
#include <QProcessEnvironment>
#include <QSslConfiguration>
#include <QTemporaryFile>
#include <QTest>

#include "core/config.h"

class AppConfigTest : public QObject {
    Q_OBJECT

private slots:
    void builtInAddressesAreHttps() {
        const AppConfig config = AppConfig::builtIn();
        QCOMPARE(config.bffBaseUrl.scheme(), QStringLiteral("https"));
        QVERIFY(!config.bffBaseUrl.host().isEmpty());
        QCOMPARE(config.ipEchoUrl.scheme(), QStringLiteral("https"));
        QVERIFY(!config.ipEchoUrl.host().isEmpty());
        QVERIFY(config.telegramChannelUrl.isValid());
        QVERIFY(!config.telegramChannelUrl.isEmpty());
    }

    void environmentOverrides_data() {
        QTest::addColumn<QString>("bffVariable");
        QTest::addColumn<QString>("ipEchoVariable");
        QTest::addColumn<QUrl>("expectedBff");
        QTest::addColumn<QUrl>("expectedIpEcho");

        const AppConfig builtIn = AppConfig::builtIn();
        // Overrides may use plain http, unlike the defaults, so a local server works without a
        // certificate.
        const QUrl local(QStringLiteral("http://127.0.0.1:8080"));
        const QUrl localEcho(QStringLiteral("http://127.0.0.1:8080/ip"));
        QTest::newRow("nothing set")
            << QString() << QString() << builtIn.bffBaseUrl << builtIn.ipEchoUrl;
        QTest::newRow("backend only")
            << local.toString() << QString() << local << builtIn.ipEchoUrl;
        QTest::newRow("echo only")
            << QString() << localEcho.toString() << builtIn.bffBaseUrl << localEcho;
        QTest::newRow("both") << local.toString() << localEcho.toString() << local << localEcho;
        // Two spaces are not null, so the variable really is inserted here and load itself has to
        // treat it as unset.
        QTest::newRow("blank counts as unset")
            << QStringLiteral("  ") << QString() << builtIn.bffBaseUrl << builtIn.ipEchoUrl;
    }

    void environmentOverrides() {
        QFETCH(QString, bffVariable);
        QFETCH(QString, ipEchoVariable);
        QFETCH(QUrl, expectedBff);
        QFETCH(QUrl, expectedIpEcho);

        QProcessEnvironment environment;
        // A null column leaves the variable out altogether. Testing isEmpty instead would also
        // skip values that are present but empty.
        if (!bffVariable.isNull()) {
            environment.insert(QStringLiteral("ZEMORA_BFF_BASE_URL"), bffVariable);
        }
        if (!ipEchoVariable.isNull()) {
            environment.insert(QStringLiteral("ZEMORA_IP_ECHO_URL"), ipEchoVariable);
        }
        const AppConfig config = AppConfig::load(environment);
        QCOMPARE(config.bffBaseUrl, expectedBff);
        QCOMPARE(config.ipEchoUrl, expectedIpEcho);
        // No row touches the channel link, so it must keep its default whatever the other two
        // variables hold.
        QCOMPARE(config.telegramChannelUrl, AppConfig::builtIn().telegramChannelUrl);
    }

    void servicePipeName_data() {
        QTest::addColumn<QString>("variable");  // null: not set
        QTest::addColumn<QString>("expected");  // null: the platform's own channel
        QTest::newRow("not set") << QString() << QString();
        QTest::newRow("empty") << QStringLiteral("") << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
        // The spaces at both ends must be trimmed and the path between them kept as it is.
        QTest::newRow("a development socket")
            << QStringLiteral(" /tmp/dev/zemora.sock ") << QStringLiteral("/tmp/dev/zemora.sock");
    }

    void servicePipeName() {
        QFETCH(QString, variable);
        QFETCH(QString, expected);
        QProcessEnvironment environment;
        if (!variable.isNull()) {
            environment.insert(QStringLiteral("ZEMORA_PIPE"), variable);
        }
#if defined(Q_OS_WIN)
        // Unescaped, this reads \\.\pipe\zemora-vpn, a Windows named pipe; other systems use a
        // socket path in the file system.
        const QString platformChannel = QStringLiteral("\\\\.\\pipe\\zemora-vpn");
#else
        const QString platformChannel = QStringLiteral("/run/zemora-vpn.sock");
#endif
        QCOMPARE(AppConfig::load(environment).servicePipeName,
                 expected.isNull() ? platformChannel : expected);
    }

    // Each row sets a single variable, so the error can only come from that one.
    void unusableOverrideIsRefused_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");

        QTest::newRow("no scheme")
            << QStringLiteral("ZEMORA_BFF_BASE_URL") << QStringLiteral("127.0.0.1:8080");
        QTest::newRow("other scheme")
            << QStringLiteral("ZEMORA_BFF_BASE_URL") << QStringLiteral("ftp://example.org");
        QTest::newRow("no host") << QStringLiteral("ZEMORA_IP_ECHO_URL")
                                 << QStringLiteral("http://");
        // The space inside the host name makes the whole URL invalid.
        QTest::newRow("not an address")
            << QStringLiteral("ZEMORA_IP_ECHO_URL") << QStringLiteral("http://exa mple.org");
        QTest::newRow("no such authority file")
            << QStringLiteral("ZEMORA_EXTRA_CA_FILE") << QStringLiteral("/nonexistent/ca.pem");
        QTest::newRow("an authority file without a certificate")
            << QStringLiteral("ZEMORA_EXTRA_CA_FILE") << QStringLiteral("/etc/hostname");
    }

    // This is a test build: it reads one more authority, and only from its variable. The
    // package's build has no variable to read (checked on the package itself).
    void extraAuthorityComesOnlyFromItsVariable() {
        QCOMPARE(AppConfig::extraCaFileVariable(), QStringLiteral("ZEMORA_EXTRA_CA_FILE"));
        QVERIFY(AppConfig::builtIn().extraTrustedCertificates.isEmpty());
        QVERIFY(AppConfig::load(QProcessEnvironment()).extraTrustedCertificates.isEmpty());

        // Certificates from the system store serve as sample data. Two are needed to show that
        // load reads past the first one in the file.
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        QVERIFY(system.size() >= 2);
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(system[0].toPem() + system[1].toPem());
        // Closing flushes the buffered data so that load sees the complete file. The file stays on
        // disk until the QTemporaryFile object is destroyed.
        file.close();
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("ZEMORA_EXTRA_CA_FILE"), file.fileName());

        const AppConfig config = AppConfig::load(environment);

        // List comparison also fixes the order: certificates come back as they stand in the file.
        QCOMPARE(config.extraTrustedCertificates, (QList<QSslCertificate>{system[0], system[1]}));
        QCOMPARE(config.bffBaseUrl, AppConfig::builtIn().bffBaseUrl);
    }

    void unusableOverrideIsRefused() {
        QFETCH(QString, variable);
        QFETCH(QString, value);

        QProcessEnvironment environment;
        environment.insert(variable, value);
        try {
            AppConfig::load(environment);
            // Reached only when load returns normally. An exception of another type is not caught
            // below, so it cannot pass for a proper refusal.
            QFAIL("the override was accepted");
        } catch (const AppConfigError& error) {
            // The message must point at the setting to fix.
            QVERIFY2(QString::fromUtf8(error.what()).contains(variable), error.what());
        }
    }
};

QTEST_GUILESS_MAIN(AppConfigTest)
#include "tst_app_config.moc"
