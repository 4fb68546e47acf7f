// The onboarding screens in the app's real window under the X server, against the stand-in
// backend on loopback and a private Secret Service: a new account lands on its number, the
// number is copied and read back from the QR code on the screen, log-in follows the digit
// count and shows the backend's wait, and recovery by a mailed code ends on the recovered
// number. Each screen is kept as a screenshot in both languages.

#include <QtQml/qqmlextensionplugin.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "core/input_formatters.h"
#include "router/app_router.h"
#include "state/session_notifier.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/qr_reader.h"
#include "support/running_app.h"
#include "support/task_runner.h"

Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

namespace {

const QString welcome = QStringLiteral("/welcome");
const QString reveal = QStringLiteral("/reveal");

}  // namespace

class OnboardingWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;

    std::unique_ptr<RunningApp> start(const QString& language) {
        auto app = std::make_unique<RunningApp>(RunningApp::freshService(), backend_->baseUrl(),
                                                QStringList{language});
        if (!app->host.load() || !QTest::qWaitForWindowExposed(app->host.window())) {
            return nullptr;
        }
        return app;
    }

    // The screenshot's name: the screen and the language of the case.
    static QString shot(const QString& screen) {
        return screen + QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag());
    }

    // An account made outside the app, as on another device; its number.
    QString accountElsewhere(const QString& recoveryEmail = {}) {
        MemorySecureStore store;
        BffClient client(store, backend_->baseUrl());
        const auto loaded = runTask(client.loadToken());
        const auto created = runTask(client.createAccount());
        if (!loaded.succeeded() || !created.succeeded()) {
            return {};
        }
        if (!recoveryEmail.isEmpty()) {
            const auto started = runTask(client.linkEmailStart(recoveryEmail));
            const QString code = mailedCode(recoveryEmail);
            if (!started.succeeded() || code.isEmpty() ||
                !runTask(client.linkEmailVerify(code, started.value->requestId)).succeeded()) {
                return {};
            }
        }
        return created.value->accountNumber;
    }

    // How many requests the stand-in backend has had for `path`.
    int requestsTo(const QString& path) {
        const auto reply = runTask(backend_->get(QStringLiteral("/test/requests?path=") + path));
        return reply.succeeded() ? int(reply.value->toArray().size()) : -1;
    }

    // The last code the stand-in backend mailed to `email`.
    QString mailedCode(const QString& email) {
        const auto otp = runTask(backend_->get(QStringLiteral("/test/otp?email=") + email));
        return otp.succeeded() ? otp.value->toObject().value(QStringLiteral("code")).toString()
                               : QString();
    }

    static void addLanguages() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en-US";
        QTest::newRow("es") << "es-ES";
    }

    static bool spanish() { return QByteArray(QTest::currentDataTag()).startsWith("es"); }

    // Until `objectName` shows and the page change that brought it has run its course, so
    // that clicks land where the item will stay.
    static bool arrived(RunningApp& app, const QString& objectName) {
        return QTest::qWaitFor(
            [&app, &objectName] {
                QQuickItem* pages = app.item(QStringLiteral("pages"));
                return app.showing(objectName) && pages && !pages->property("busy").toBool();
            },
            15000);
    }

    // Types `text` key by key into the focused item (ASCII only).
    static void typeText(RunningApp& app, const QString& text) {
        for (const QChar character : text) {
            QTest::keyClick(app.host.window(), character.toLatin1());
        }
    }

    static void typeInto(RunningApp& app, const QString& field, const QString& text) {
        QVERIFY(app.click(field));
        QTRY_VERIFY(app.item(field)->hasActiveFocus());
        typeText(app, text);
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void init() {
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
    }

    void createdAccountIsRevealed_data() { addLanguages(); }

    // A new account shows its number (not the main shell); Copy puts the bare digits on the
    // clipboard; the QR code on the screen reads back as the number; "I saved it" moves on.
    void createdAccountIsRevealed() {
        QFETCH(QString, language);
        auto app = start(language);
        QVERIFY(app);
        AppRouter& router = app->providers.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), welcome, 15000);
        QTRY_VERIFY(app->showing(QStringLiteral("page:/welcome")));
        QTRY_VERIFY(!app->showing(QStringLiteral("splash")));
        QVERIFY2(app->visibleTexts().contains(spanish() ? QStringLiteral("Crear cuenta nueva")
                                                        : QStringLiteral("Create new account")),
                 qPrintable(app->describe()));
        QTest::qWait(300);
        QVERIFY(app->screenshot(shot(QStringLiteral("welcome"))));

        QVERIFY(app->click(QStringLiteral("createAccount")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), reveal, 15000);
        QVERIFY2(arrived(*app, QStringLiteral("page:/reveal")), qPrintable(app->describe()));
        const QString number = app->providers.session().state().accountNumber.value_or(QString());
        QCOMPARE(number.size(), 16);
        QTRY_COMPARE(app->item(QStringLiteral("revealNumber"))->property("text").toString(),
                     groupDigits(number));
        // The session's own move to the main shell does not override the reveal, and the
        // shell was never built on the way: it neither asked for an update nor for servers.
        QTest::qWait(500);
        QCOMPARE(router.location(), reveal);
        QVERIFY(!app->item(QStringLiteral("mainShell")));
        QCOMPARE(requestsTo(QStringLiteral("/api/app/latest")), 0);
        QCOMPARE(requestsTo(QStringLiteral("/api/servers")), 0);
        QVERIFY(app->screenshot(shot(QStringLiteral("reveal"))));

        QGuiApplication::clipboard()->clear();
        QVERIFY(app->click(QStringLiteral("copyNumber")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), number);
        QTRY_VERIFY(app->visibleTexts().contains(spanish() ? QStringLiteral("Copiado")
                                                           : QStringLiteral("Copied")));

        // The code as the window shows it, on its white square.
        QQuickItem* card = app->item(QStringLiteral("revealQrCard"));
        QVERIFY(card);
        const QRectF area = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QImage window = app->host.window()->grabWindow();
        const qreal ratio = window.devicePixelRatio();
        const QImage code =
            window.copy(QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
        QCOMPARE(readQrCodes(code), QStringList{number});

        QVERIFY(app->click(QStringLiteral("savedIt")));
        QTRY_COMPARE(router.location(), QStringLiteral("/app"));
        QTRY_VERIFY(app->showing(QStringLiteral("mainShell")));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(QStringLiteral("/api/app/latest")), 1, 10000);
    }

    void failedCreationShowsASnackBar_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("en-throttled") << "en-US" << 429 << "Wait 30s and try again.";
        QTest::newRow("es-throttled")
            << "es-ES" << 429 << QStringLiteral("Espera 30 s e inténtalo de nuevo.");
        QTest::newRow("en-server-error")
            << "en-US" << 500 << "Something went wrong. Please try again.";
        QTest::newRow("es-server-error")
            << "es-ES" << 500 << QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
    }

    // While the account is made both account buttons wait (the channel does not); a refusal
    // shows in a snack bar and leaves the user on the welcome screen, signed out.
    void failedCreationShowsASnackBar() {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QString, message);
        QVERIFY(runTask(backend_->post(
                            QStringLiteral("/test/next"),
                            QJsonObject{
                                {QStringLiteral("method"), QStringLiteral("POST")},
                                {QStringLiteral("path"), QStringLiteral("/api/account")},
                                {QStringLiteral("status"), status},
                                {QStringLiteral("delayMs"), 1500},
                                {QStringLiteral("body"),
                                 QJsonObject{{QStringLiteral("message"), QStringLiteral("refused")},
                                             {QStringLiteral("retryAfterSec"), 30}}}}))
                    .succeeded());
        auto app = start(language);
        QVERIFY(app);
        QVERIFY2(arrived(*app, QStringLiteral("createAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("createAccount")));
        QTRY_VERIFY(!app->item(QStringLiteral("createAccount"))->isEnabled());
        QVERIFY(!app->item(QStringLiteral("haveAccount"))->isEnabled());
        QVERIFY(app->item(QStringLiteral("telegramChannel"))->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("snackBar")), 15000);
        QCOMPARE(app->item(QStringLiteral("snackBar"))->property("message").toString(), message);
        QVERIFY(app->item(QStringLiteral("createAccount"))->isEnabled());
        QVERIFY(app->item(QStringLiteral("haveAccount"))->isEnabled());
        QCOMPARE(app->providers.router().location(), welcome);
        QVERIFY(!app->providers.session().state().authenticated);
        QVERIFY(app->screenshot(shot(QStringLiteral("welcome_failed"))));
    }

    void offlineCreationSaysSo_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << "en-US"
                            << "No connection to the Zemora servers. Check your internet "
                               "connection.";
        QTest::newRow("es") << "es-ES"
                            << QStringLiteral(
                                   "Sin conexión con los servidores de Zemora. Comprueba tu "
                                   "conexión a internet.");
    }

    // With the backend out of reach the user is told it is the connection, not the servers.
    void offlineCreationSaysSo() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        // A loopback port that nobody listens on any more refuses every connection.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl unreachable(u"http://127.0.0.1:"_qs + QString::number(closed.serverPort()));
        closed.close();
        auto app = std::make_unique<RunningApp>(RunningApp::freshService(), unreachable,
                                                QStringList{language});
        QVERIFY(app->host.load() && QTest::qWaitForWindowExposed(app->host.window()));
        QVERIFY2(arrived(*app, QStringLiteral("createAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("createAccount")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("snackBar")), 15000);
        QCOMPARE(app->item(QStringLiteral("snackBar"))->property("message").toString(), message);
        QCOMPARE(app->providers.router().location(), welcome);
        QTest::qWait(500);  // the snack bar's entrance
        QVERIFY(app->screenshot(shot(QStringLiteral("welcome_offline"))));
    }

    // The screens reached from welcome lead back the way they came, by the back button and
    // by Escape.
    void onboardingScreensGoBack() {
        auto app = start(QStringLiteral("en-US"));
        QVERIFY(app);
        QVERIFY2(arrived(*app, QStringLiteral("haveAccount")), qPrintable(app->describe()));
        QVERIFY(!app->showing(QStringLiteral("back")));
        QVERIFY(app->click(QStringLiteral("haveAccount")));
        QVERIFY2(arrived(*app, QStringLiteral("numberField")), qPrintable(app->describe()));
        QTRY_VERIFY(app->showing(QStringLiteral("back")));
        QVERIFY(app->click(QStringLiteral("back")));
        QTRY_COMPARE(app->providers.router().location(), welcome);

        QVERIFY2(arrived(*app, QStringLiteral("haveAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("haveAccount")));
        QVERIFY2(arrived(*app, QStringLiteral("lostNumber")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("lostNumber")));
        QTRY_COMPARE(app->providers.router().location(), QStringLiteral("/recovery"));
        QTest::qWait(400);  // the page's entrance, and its field's focus
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_COMPARE(app->providers.router().location(), QStringLiteral("/login"));
        QTest::qWait(400);
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_COMPARE(app->providers.router().location(), welcome);
        QVERIFY(!app->providers.session().state().authenticated);
    }

    void logInFollowsTheDigitCount_data() { addLanguages(); }

    // "Sign in" waits for the sixteenth digit; Enter does nothing before it. Letters are
    // dropped and the digits grouped as they are typed. A number the backend does not know
    // shows its error line; a known one opens the main shell.
    void logInFollowsTheDigitCount() {
        QFETCH(QString, language);
        const QString number = accountElsewhere();
        QCOMPARE(number.size(), 16);
        auto app = start(language);
        QVERIFY(app);
        AppRouter& router = app->providers.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), welcome, 15000);
        QVERIFY2(arrived(*app, QStringLiteral("haveAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("haveAccount")));
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY2(arrived(*app, QStringLiteral("numberField")), qPrintable(app->describe()));
        QQuickItem* field = app->item(QStringLiteral("numberField"));
        QQuickItem* signIn = app->item(QStringLiteral("signIn"));
        // Keyboard focus starts in the field.
        QTRY_VERIFY(field->hasActiveFocus());

        typeText(*app, number.left(8) + QStringLiteral("ab-") + number.mid(8, 7));
        QCOMPARE(field->property("text").toString(), groupDigits(number.left(15)));
        QVERIFY(!signIn->isEnabled());
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTest::qWait(300);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(!app->providers.session().state().authenticated);

        // A sixteenth digit that the backend does not know with the first fifteen.
        const QChar wrongLast = number.back() == u'0' ? u'1' : u'0';
        typeText(*app, QString(wrongLast));
        QCOMPARE(field->property("text").toString(), groupDigits(number.left(15) + wrongLast));
        QVERIFY(signIn->isEnabled());
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        const QString invalid = spanish() ? QStringLiteral("Número de cuenta no válido")
                                          : QStringLiteral("Invalid account number");
        QTRY_VERIFY2_WITH_TIMEOUT(app->visibleTexts().contains(invalid),
                                  qPrintable(app->describe()), 15000);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(app->screenshot(shot(QStringLiteral("login_invalid"))));

        // The field keeps its text; the last digit is corrected.
        QTest::keyClick(app->host.window(), Qt::Key_Backspace);
        typeText(*app, number.right(1));
        QCOMPARE(field->property("text").toString(), groupDigits(number));
        QVERIFY(app->screenshot(shot(QStringLiteral("login"))));
        QVERIFY(app->click(QStringLiteral("signIn")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/app"), 15000);
        QCOMPARE(app->providers.session().state().accountNumber, std::optional(number));
    }

    void throttledLogInShowsTheWait_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("en") << "en-US"
                            << "Wait 30s and try again.";
        QTest::newRow("es") << "es-ES" << QStringLiteral("Espera 30 s e inténtalo de nuevo.");
    }

    // The backend's wait shows under the field, not in a snack bar, and the user stays.
    void throttledLogInShowsTheWait() {
        QFETCH(QString, language);
        QFETCH(QString, message);
        const QString number = accountElsewhere();
        QVERIFY(
            runTask(backend_->post(
                        QStringLiteral("/test/next"),
                        QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                    {QStringLiteral("path"), QStringLiteral("/api/auth/account")},
                                    {QStringLiteral("status"), 429},
                                    {QStringLiteral("body"),
                                     QJsonObject{{QStringLiteral("message"),
                                                  QStringLiteral("rate_limited")},
                                                 {QStringLiteral("retryAfterSec"), 30}}}}))
                .succeeded());
        auto app = start(language);
        QVERIFY(app);
        AppRouter& router = app->providers.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), welcome, 15000);
        QVERIFY2(arrived(*app, QStringLiteral("haveAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("haveAccount")));
        QVERIFY2(arrived(*app, QStringLiteral("numberField")), qPrintable(app->describe()));
        typeInto(*app, QStringLiteral("numberField"), number);
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_VERIFY2_WITH_TIMEOUT(app->showing(QStringLiteral("errorLine")),
                                  qPrintable(app->describe()), 15000);
        QCOMPARE(app->item(QStringLiteral("errorLine"))->property("text").toString(), message);
        QVERIFY(!app->showing(QStringLiteral("snackBar")));
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QVERIFY(app->item(QStringLiteral("signIn"))->isEnabled());
        QVERIFY(app->screenshot(shot(QStringLiteral("login_throttled"))));
    }

    void recoveryEndsOnTheRecoveredNumber_data() { addLanguages(); }

    // "Lost your number?", an address that is not one, then the linked address; the code
    // that the stand-in backend mailed signs in and reveals the account's number.
    void recoveryEndsOnTheRecoveredNumber() {
        QFETCH(QString, language);
        const QString email = QStringLiteral("recover-%1@example.com")
                                  .arg(QString::fromLatin1(QTest::currentDataTag()));
        const QString number = accountElsewhere(email);
        QCOMPARE(number.size(), 16);
        auto app = start(language);
        QVERIFY(app);
        AppRouter& router = app->providers.router();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), welcome, 15000);
        QVERIFY2(arrived(*app, QStringLiteral("haveAccount")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("haveAccount")));
        QVERIFY2(arrived(*app, QStringLiteral("lostNumber")), qPrintable(app->describe()));
        QVERIFY(app->click(QStringLiteral("lostNumber")));
        QTRY_COMPARE(router.location(), QStringLiteral("/recovery"));
        QVERIFY2(arrived(*app, QStringLiteral("emailField")), qPrintable(app->describe()));
        QTRY_VERIFY(app->item(QStringLiteral("emailField"))->hasActiveFocus());

        typeText(*app, QStringLiteral("not-an-address"));
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_VERIFY(app->showing(QStringLiteral("errorLine")));
        QCOMPARE(app->item(QStringLiteral("errorLine"))->property("text").toString(),
                 spanish() ? QStringLiteral("Correo no válido") : QStringLiteral("Invalid email"));
        QCOMPARE(router.location(), QStringLiteral("/recovery"));
        QVERIFY(app->screenshot(shot(QStringLiteral("recovery_email"))));

        QQuickItem* field = app->item(QStringLiteral("emailField"));
        QVERIFY(QMetaObject::invokeMethod(field, "selectAll"));
        typeText(*app, QStringLiteral("  ") + email + QStringLiteral(" "));
        QVERIFY(app->click(QStringLiteral("continue")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/recovery/code"), 15000);
        QVERIFY2(arrived(*app, QStringLiteral("codeField")), qPrintable(app->describe()));
        QTRY_VERIFY(app->item(QStringLiteral("codeField"))->hasActiveFocus());
        const QStringList texts = app->visibleTexts();
        QVERIFY2(texts.contains(spanish() ? QStringLiteral("Si %1 está vinculado a una cuenta, le "
                                                           "enviamos un código de 6 dígitos.")
                                                .arg(email)
                                          : QStringLiteral("If %1 is linked to an account, we "
                                                           "sent it a 6-digit code.")
                                                .arg(email)),
                 qPrintable(texts.join(u'|')));
        // The wait of the stand-in backend, 60 seconds, counting down.
        const QString resend = app->item(QStringLiteral("resend"))->property("text").toString();
        QVERIFY2(resend.startsWith(spanish() ? QStringLiteral("Reenviar en ")
                                             : QStringLiteral("Resend in ")),
                 qPrintable(resend));
        QVERIFY(!app->item(QStringLiteral("resend"))->isEnabled());
        QVERIFY(app->screenshot(shot(QStringLiteral("recovery_code"))));

        const QString code = mailedCode(email);
        QCOMPARE(code.size(), 6);
        typeText(*app, code.left(5));
        QVERIFY(!app->item(QStringLiteral("verify"))->isEnabled());
        typeText(*app, code.right(1));
        QVERIFY(app->item(QStringLiteral("verify"))->isEnabled());
        QTest::keyClick(app->host.window(), Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(router.location(), reveal, 15000);
        QTRY_VERIFY(app->showing(QStringLiteral("page:/reveal")));
        const SessionState& session = app->providers.session().state();
        QVERIFY(session.authenticated);
        QCOMPARE(session.accountNumber, std::optional(number));
        QTRY_COMPARE(app->item(QStringLiteral("revealNumber"))->property("text").toString(),
                     groupDigits(number));
        QTest::qWait(300);
        QCOMPARE(router.location(), reveal);
    }
};

QTEST_MAIN(OnboardingWindowTest)
#include "tst_onboarding_window.moc"
