// The website, top-up and channel addresses in both languages, and their opening through
// the platform's URL opener (a handler of this test stands in for the browser).

#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include "core/config.h"
#include "core/links.h"
#include "core/links_adaptor.h"
#include "l10n/active_localizations.h"
#include "state/locale_controller.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

namespace {

// Compares the addresses built from an origin, a path or account number, and a locale with literal
// ones, and records what is handed to QDesktopServices instead of letting a browser open it.
// init() empties the recorder and registers it for https, and cleanup() removes it, so a test can
// compare the complete list of opened addresses. The earlier tests call the free functions with an
// explicit locale. The last one goes through LinksAdaptor, which takes its language from a
// LocaleController by way of ActiveLocalizations.
const QUrl origin(QStringLiteral("https://zemora.example"));
const QUrl channel(QStringLiteral("https://t.me/zemora_example"));

// Records what the app asked the platform to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // In the order of opening, so a comparison with a list also checks order and count.
    QList<QUrl> opened;

public slots:
    // Must stay a slot with this name: QDesktopServices calls it by the string "open" given in
    // init().
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class LinksTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        browser_.opened.clear();
        // Covers https alone, which is enough because the http address among the siteUri() rows is
        // compared but not opened.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
    }

    // QDesktopServices does not own the handler, so it is unregistered here before browser_ can go
    // away.
    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void siteUri_data() {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("expected");

        const QLocale english(QStringLiteral("en"));
        const QLocale spanish(QStringLiteral("es"));
        QTest::newRow("English terms") << origin << english << QStringLiteral("/terms")
                                       << QUrl(QStringLiteral("https://zemora.example/terms"));
        QTest::newRow("Spanish terms") << origin << spanish << QStringLiteral("/terms")
                                       << QUrl(QStringLiteral("https://zemora.example/es/terms"));
        QTest::newRow("Spanish of Mexico is Spanish")
            << origin << QLocale(QStringLiteral("es-MX")) << QStringLiteral("/privacy")
            << QUrl(QStringLiteral("https://zemora.example/es/privacy"));
        // French is not one of the two languages, so it falls back to the address without a
        // prefix, the same form as English.
        QTest::newRow("any other language has no prefix")
            << origin << QLocale(QStringLiteral("fr")) << QStringLiteral("/privacy")
            << QUrl(QStringLiteral("https://zemora.example/privacy"));
        // The slash that ends the origin and the one that starts the path must not double, and the
        // port must survive: ":8080/" with "/terms" becomes ":8080/es/terms".
        QTest::newRow("origin with a port and a trailing slash")
            << QUrl(QStringLiteral("http://127.0.0.1:8080/")) << spanish << QStringLiteral("/terms")
            << QUrl(QStringLiteral("http://127.0.0.1:8080/es/terms"));
    }

    // The fetched origin hides the constant of the same name, which lets a row bring its own. The
    // leading :: is needed to reach the free function, since this slot has its name.
    void siteUri() {
        QFETCH(QUrl, origin);
        QFETCH(QLocale, locale);
        QFETCH(QString, path);
        QFETCH(QUrl, expected);
        QCOMPARE(::siteUri(origin, locale, path), expected);
    }

    void topupUri_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("accountNumber");
        QTest::addColumn<QString>("expected");

        const QLocale english(QStringLiteral("en"));
        const QLocale spanish(QStringLiteral("es"));
        const QString number = QStringLiteral("1234567890123456");
        QTest::newRow("English with a number")
            << english << number
            << QStringLiteral("https://zemora.example/topup#account=1234567890123456");
        QTest::newRow("Spanish with a number")
            << spanish << number
            << QStringLiteral("https://zemora.example/es/topup#account=1234567890123456");
        // A null number drops the whole fragment, the "#" included.
        QTest::newRow("English without a number")
            << english << QString() << QStringLiteral("https://zemora.example/topup");
        QTest::newRow("Spanish without a number")
            << spanish << QString() << QStringLiteral("https://zemora.example/es/topup");
    }

    void topupUri() {
        QFETCH(QLocale, locale);
        QFETCH(QString, accountNumber);
        QFETCH(QString, expected);

        const QUrl address = ::topupUri(origin, accountNumber, locale);
        QCOMPARE(address.toString(), expected);
        // The number rides in the fragment only, never in the query the server sees.
        QVERIFY(!address.hasQuery());
        // hasFragment() is true even for a bare "#", so this catches an empty fragment left behind
        // when there is no number.
        QCOMPARE(address.hasFragment(), !accountNumber.isEmpty());
    }

    void openOperationsHandTheAddressToThePlatform() {
        QVERIFY(
            openTopup(origin, QStringLiteral("1234567890123456"), QLocale(QStringLiteral("es"))));
        QVERIFY(openTelegramChannel(channel));
        const QList<QUrl> expected{
            QUrl(QStringLiteral("https://zemora.example/es/topup#account=1234567890123456")),
            channel};
        QCOMPARE(browser_.opened, expected);
    }

    void openAnswersFalseWhenNothingOpens() {
        // No handler and no desktop behind the offscreen platform: nothing can open it.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // The warning is expected, not just tolerated: Qt Test fails the function if no message
        // matching the pattern appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not support")));
        QVERIFY(!openTelegramChannel(channel));
        QVERIFY(!openTelegramChannel(QUrl()));
    }

    void adaptorFollowsTheActiveLanguage() {
        MemorySecureStore store;
        LocaleController controller(store);
        // Nothing has been chosen in the new store, so the language comes from the list given
        // here, and "en-US" leads to English.
        const ActiveLocalizations localizations(controller, {QStringLiteral("en-US")});
        AppConfig config = AppConfig::builtIn();
        config.bffBaseUrl = origin;
        config.telegramChannelUrl = channel;
        const LinksAdaptor links(config, localizations);

        QCOMPARE(links.siteUri(QStringLiteral("/terms")),
                 QUrl(QStringLiteral("https://zemora.example/terms")));
        QVERIFY(links.openTopup(QString()));

        // The same links object is used before and after the switch, so it has to look up the
        // language at each call and not keep the one it was built with.
        QVERIFY(runTask(controller.set(QStringLiteral("es"))).succeeded());
        QCOMPARE(links.siteUri(QStringLiteral("/terms")),
                 QUrl(QStringLiteral("https://zemora.example/es/terms")));
        QCOMPARE(links.topupUri(QStringLiteral("42")),
                 QUrl(QStringLiteral("https://zemora.example/es/topup#account=42")));
        QVERIFY(links.openTopup(QStringLiteral("42")));
        QVERIFY(links.openTelegramChannel());

        // Three openings in call order; the siteUri() and topupUri() calls in between only build
        // addresses and add nothing.
        const QList<QUrl> expected{
            QUrl(QStringLiteral("https://zemora.example/topup")),
            QUrl(QStringLiteral("https://zemora.example/es/topup#account=42")), channel};
        QCOMPARE(browser_.opened, expected);
    }

private:
    UrlRecorder browser_;
};

int main(int argc, char** argv) {
    // A real browser must never start from a test.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QDesktopServices belongs to Qt GUI and hands addresses to the platform plugin, so a
    // QCoreApplication would not do.
    QGuiApplication app(argc, argv);
    LinksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_links.moc"
