// The account screens in the app's real window under the X server, against the stand-in
// backend on loopback: one case per flow a user takes, each checked on what the window
// shows, and a screenshot of every screen, sheet and dialog in both languages written into
// ZEMORA_SCREENSHOT_DIR. The app's clock is virtual, so the free plan's 3 s polls and 1.4 s
// close run when the test says.

#include <QtQml/qqmlextensionplugin.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "api/bff_client.h"
#include "app/app_scope.h"
#include "app/login_item.h"
#include "app/startup_choices.h"
#include "app/zemora_app_host.h"
#include "components/snack_bar_messages.h"
#include "core/app_log.h"
#include "core/config.h"
#include "router/app_router.h"
#include "state/async_value.h"
#include "state/locale_controller.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/app_window_probe.h"
#include "support/app_with_engine.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/running_app.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"
#include "vpn/vpn_engine.h"

// The app's QML module is linked in as a static plugin, and this macro refers to it by name so
// that the linker keeps it and its types are registered. It has to stand at global scope, outside
// the unnamed namespace below.
Q_IMPORT_QML_PLUGIN(ZemoraPlugin)

using namespace std::chrono_literals;

namespace {

// A stand-in tunnel that notes, when it is told to stop, whether the session's token was
// still stored: signing out must bring the tunnel down before it forgets the credentials.
class RecordingEngine final : public VpnEngine {
public:
    // Holds a reference to the store, so the store has to outlive the engine. The cases keep to
    // this because the app is a local variable, gone before the next init() replaces the store.
    explicit RecordingEngine(MemorySecureStore& store) : store_(store) {}
    QCoro::Task<bool> prepare() override { co_return true; }
    // Counts the call and ends at once without announcing a connection. A case that needs a
    // connected tunnel waits for the count to rise and then calls report() itself, so it decides
    // when the stage changes.
    QCoro::Task<> start(TunnelConfig) override {
        ++starts;
        co_return;
    }
    // Reads the store at the moment of the call, since looking after sign-out would find the token
    // gone whichever came first. A second stop would overwrite the flag, so a case that reads it
    // also checks that the count is 1.
    QCoro::Task<> stop() override {
        ++stops;
        tokenStoredAtStop = store_.value(BffClient::tokenKey).has_value();
        co_return;
    }
    // No tunnel is left from an earlier run.
    QCoro::Task<bool> adopt() override { co_return false; }
    // The diagnostics case looks for this exact text after "Service: " on the clipboard, so the
    // two have to change together.
    QCoro::Task<QString> serviceReport() override { co_return QStringLiteral("no tunnel running"); }
    // Plays the tunnel's side: the status reaches the app through the same signal that the
    // VpnEngine interface offers a real engine.
    void report(const VpnStatus& status) { emit statusChanged(status); }

    int starts = 0;
    int stops = 0;
    bool tokenStoredAtStop = false;

private:
    MemorySecureStore& store_;
};

// Catches what the app opens in the browser instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In the order they were opened. The free plan case counts them and then replays the first one
    // against the backend.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so renaming it
    // breaks the link without a compile error.
    void open(const QUrl& url) { opened << url; }
};

// The app with an engine that records what it is asked, on the test's store.
struct TestApp : AppWithEngine<RecordingEngine> {
    using AppWithEngine::AppWithEngine;

    // Text for failure messages: the route and the visible texts usually tell which step a case
    // got stuck on.
    QString describe() const {
        return QStringLiteral("at %1; showing: %2")
            .arg(providers.router().location(), visibleTexts().join(QStringLiteral(" | ")));
    }
    // Gives the text of the last message whether or not the bar is on screen, so cases that care
    // about the bar itself also check showing("snackBar"). With no scope on the engine it is an
    // empty string, which fails a comparison instead of crashing.
    QString lastSnack() const {
        AppScope* scope = AppScope::of(&host.engine());
        return scope ? scope->snackBar()->lastMessage() : QString();
    }
};

}  // namespace

// Each case runs in the same frame: init() resets the backend and stores a new account, the case
// arranges further backend state, starts the app on that store, drives it by the object names of
// its QML items and checks texts, store and backend. The network and the animations run in real
// time and need waits, while the app's own timers move only with clock.advance(). A case that
// depends on such a timer therefore needs both.
class AccountWindowTest : public QObject {
    Q_OBJECT

private:
    // One process serves the whole run. The cases stay independent because init() resets its
    // state, not because it is restarted.
    std::unique_ptr<DevbackendProcess> backend_;
    // Replaced for every case and every data row. The app and its engine work on this same object,
    // so a case can read what the app stored, or removed, straight from it.
    std::unique_ptr<MemorySecureStore> store_;
    // The bare digits without spaces, as the backend returned them: the form expected on the
    // clipboard and in the QR code, and the one that must not turn up in the diagnostics.
    QString number_;

    static QString language() {
        return QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("es"))
                   ? QStringLiteral("es")
                   : QStringLiteral("en");
    }

    // The wait is in real time because the animations don't follow the app's virtual clock. A
    // failed QVERIFY2 in a helper leaves just the helper: the case is marked as failed but carries
    // on with its next line.
    void screenshot(const TestApp& app, const QString& name) {
        QTest::qWait(400);  // let opening animations end
        QVERIFY2(app.screenshot(QStringLiteral("account_") + name),
                 qPrintable(QStringLiteral("no screenshot ") + name));
    }

    // A new account stored as the app keeps it, so the app starts signed in.
    void createStoredAccount() {
        // The client works on the test's own store, so the token it receives for the new account
        // is already there when the app starts. This runs from init(), and Qt Test skips the case
        // when a check fails there.
        store_ = std::make_unique<MemorySecureStore>();
        BffClient client(*store_, backend_->baseUrl());
        QVERIFY(runTask(client.loadToken()).succeeded());
        const auto created = runTask(client.createAccount());
        QVERIFY2(created.succeeded(), qPrintable(created.describe()));
        number_ = created.value->accountNumber;
    }

    void changeAccount(const QJsonObject& change) {
        // Works on a copy, and the account number goes in last: insert() replaces an existing key,
        // so the change lands on this case's account whatever the caller passed.
        QJsonObject body = change;
        body.insert(QStringLiteral("accountNumber"), number_);
        const auto changed = runTask(backend_->post(QStringLiteral("/test/account"), body));
        QVERIFY2(changed.succeeded(), qPrintable(changed.describe()));
    }

    // Brings the app to the state most cases begin from, or returns null when a step times out, so
    // callers have to check the result before using it. Backend state that the first loads should
    // see, such as a second device or a plan, has to be arranged before this call. The store holds
    // no language choice after init(), so the system locale given here decides the language.
    std::unique_ptr<TestApp> startOnAccountTab(const QString& languageCode) {
        auto app = std::make_unique<TestApp>(
            *store_, backend_->baseUrl(),
            QStringList{languageCode == QLatin1String("es") ? QStringLiteral("es-ES")
                                                            : QStringLiteral("en-US")});
        // Clicks, keys and window grabs need a window that is really on the screen, so exposure is
        // awaited before anything is looked up in it.
        if (!app->host.load() || !QTest::qWaitForWindowExposed(app->host.window())) {
            return nullptr;
        }
        if (!QTest::qWaitFor([&] { return app->showing(QStringLiteral("mainShell")); }, 15000)) {
            return nullptr;
        }
        // The third tab (the navigation bar itself is the shell's, tested with it).
        QQuickItem* shell = app->item(QStringLiteral("mainShell"));
        // Indexes count from 0, so 2 is the third tab.
        shell->setProperty("currentIndex", 2);
        if (!QTest::qWaitFor([&] { return app->showing(QStringLiteral("accountTab")); })) {
            qWarning("no account tab: %s", qPrintable(app->describe()));
            return nullptr;
        }
        // The account status has arrived: the status row shows.
        if (!QTest::qWaitFor([&] { return app->showing(QStringLiteral("statusRow")); }, 10000)) {
            qWarning("no account status: %s", qPrintable(app->describe()));
            return nullptr;
        }
        return app;
    }

    // The stand-in backend answers the next `method` request to `path` with `status` (0: as it
    // would anyway) after `delayMs`.
    bool queueAnswer(const QString& method, const QString& path, int status, int delayMs = 0) {
        return runTask(backend_->post(QStringLiteral("/test/next"),
                                      QJsonObject{{QStringLiteral("method"), method},
                                                  {QStringLiteral("path"), path},
                                                  {QStringLiteral("status"), status},
                                                  {QStringLiteral("delayMs"), delayMs}}))
            .succeeded();
    }

    // A second device of the account, signed in and registered as on another computer; its
    // id, empty when that failed.
    QString secondDevice() {
        // A store of its own keeps this client's token and device id apart from the app's. It goes
        // away on return, but the registration stays on the backend, and that is what the device
        // list shows.
        MemorySecureStore otherStore;
        BffClient other(otherStore, backend_->baseUrl());
        // The order matters: the client has to be signed in to the account before it can register
        // a device for it. The || chain stops at the first step that fails.
        if (!runTask(other.loadToken()).succeeded() ||
            !runTask(other.loginAccount(number_)).succeeded() ||
            !runTask(other.registerDevice()).succeeded()) {
            return {};
        }
        return other.deviceId().value_or(QString());
    }

    // An unused prepaid code of the stand-in backend that adds `months`; empty when none.
    QString seededCode(int months) {
        const auto codes = runTask(backend_->get(QStringLiteral("/test/prepaid-codes")));
        if (!codes.succeeded()) {
            return {};
        }
        // toArray() returns a new array, which the range-for keeps alive for the whole loop, so
        // building it from temporaries is fine. The first entry with the right number of months
        // wins, and an entry without the field counts as 0 and doesn't match a positive number.
        for (const QJsonValue detail :
             codes.value->toObject().value(QStringLiteral("details")).toArray()) {
            if (detail.toObject().value(QStringLiteral("months")).toInt() == months) {
                return detail.toObject().value(QStringLiteral("code")).toString();
            }
        }
        return {};
    }

    // The address goes into the query as it stands, so it must hold nothing that needs escaping
    // there. A failed request gives an empty string, which the caller catches by checking for 6
    // digits.
    QString otpFor(const QString& email) {
        const auto reply = runTask(backend_->get(QStringLiteral("/test/otp?email=") + email));
        return reply.succeeded() ? reply.value->toObject().value(QStringLiteral("code")).toString()
                                 : QString();
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        // An empty base URL is the sign that the process didn't start. Failing here makes Qt Test
        // skip the cases instead of letting each run into its own timeouts.
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void init() {
        // A layout that feeds its own size back (the delete dialog's message once did) is a
        // fault of the screen, whichever case shows it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop detected")));
        // The reset has to come before the account is created, so that the account belongs to the
        // fresh state and isn't cleared along with the old one.
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
        createStoredAccount();
    }

    // Runs even when a case was left early by a failed check. The free plan cases register a
    // catcher that lives on their own stack, so the registration must not outlast them. For the
    // other cases there is nothing to remove.
    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    // The number card: masked until the eye is pressed, the real digits copied either way,
    // and the QR code of the bare digits.
    void numberCard() {
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        // The mask has a fixed form, so it gives away none of the digits.
        QCOMPARE(app->text(QStringLiteral("accountNumber")), QStringLiteral("•••• •••• •••• ••••"));
        QVERIFY(app->click(QStringLiteral("numberCopy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), number_);
        QCOMPARE(app->lastSnack(), QStringLiteral("Copied"));
        // The snack bar sits above the navigation bar, not over it.
        QTRY_VERIFY(app->showing(QStringLiteral("snackBar")));
        const QQuickItem* snack = app->item(QStringLiteral("snackBar"));
        const QQuickItem* bar = app->item(QStringLiteral("navigationBar"));
        QVERIFY(snack && bar);
        // The two items have different parents, so both edges are taken to scene coordinates
        // before they are compared. There y grows downwards: a bar whose top is at 700 allows a
        // snack bar that ends at 700 or less.
        const qreal snackBottom = snack->mapToScene(QPointF(0, snack->height())).y();
        const qreal barTop = bar->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(snackBottom <= barTop,
                 qPrintable(QStringLiteral("%1 > %2").arg(snackBottom).arg(barTop)));
        QVERIFY(app->click(QStringLiteral("numberEye")));
        // Builds the expected text in groups of four: 1234567812345678 would read "1234 5678 1234
        // 5678".
        QTRY_COMPARE(app->text(QStringLiteral("accountNumber")),
                     number_.left(4) + u' ' + number_.mid(4, 4) + u' ' + number_.mid(8, 4) + u' ' +
                         number_.mid(12));
        QVERIFY(app->click(QStringLiteral("numberEye")));
        QTRY_COMPARE(app->text(QStringLiteral("accountNumber")),
                     QStringLiteral("•••• •••• •••• ••••"));
        QVERIFY(app->click(QStringLiteral("numberQr")));
        QTRY_VERIFY(app->showing(QStringLiteral("qrDialog")));
        QCOMPARE(app->text(QStringLiteral("qrCode")), number_);
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app->showing(QStringLiteral("qrDialog")));
    }

    // Every screen, sheet and dialog of the account tab, in both languages.
    void screenshots_data() {
        // The rows also serve the free plan and diagnostics cases, whose data functions call this
        // one. The column name has to match the QFETCH in each of them, which looks it up by name
        // at run time.
        QTest::addColumn<QString>("languageCode");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("es") << QStringLiteral("es");
    }

    void screenshots() {
        QFETCH(QString, languageCode);
        const bool es = languageCode == QLatin1String("es");
        // A linked address, a free plan and a second device, so that every row has its data.
        const QString otherId = secondDevice();
        QVERIFY(!otherId.isEmpty());
        // 3.5 GiB is 3758096384 bytes, more than a 32-bit int holds. Starting the product with 3.5
        // makes it a double throughout, which represents this value exactly.
        changeAccount({{QStringLiteral("freePlan"),
                        QJsonObject{{QStringLiteral("bytesUsed"), 3.5 * 1024 * 1024 * 1024}}}});

        auto app = startOnAccountTab(languageCode);
        QVERIFY2(app, "the account tab did not show");
        QTRY_VERIFY(app->showing(QStringLiteral("freePlanRow")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("versionRow")), 10000);
        const QString suffix = u'_' + languageCode;
        screenshot(*app, QStringLiteral("screen") + suffix);
        QQuickItem* scroller = app->item(QStringLiteral("accountScroller"));
        QVERIFY(scroller);
        // The largest useful contentY is the content's height less the visible height: content of
        // 1500 in a view of 600 ends at 900.
        scroller->setProperty("contentY",
                              scroller->property("contentHeight").toReal() - scroller->height());
        screenshot(*app, QStringLiteral("screen_end") + suffix);
        // Back to the top, because the next click is on the number card, which has to be in view
        // to be hit.
        scroller->setProperty("contentY", 0);

        QVERIFY(app->click(QStringLiteral("numberQr")));
        QTRY_VERIFY(app->showing(QStringLiteral("qrDialog")));
        screenshot(*app, QStringLiteral("qr_dialog") + suffix);
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app->showing(QStringLiteral("qrDialog")));

        QVERIFY(app->click(QStringLiteral("languageRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("languageDialog")));
        screenshot(*app, QStringLiteral("language_dialog") + suffix);
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app->showing(QStringLiteral("languageDialog")));

        // Both dialogs share the object names of their buttons, so one loop serves both. Each has
        // to be gone before the next opens, or "confirmCancel" could find the button of the wrong
        // one.
        for (const QString& name : {QStringLiteral("signOut"), QStringLiteral("deleteAccount")}) {
            QVERIFY(app->click(name));
            const QString dialog = name == QLatin1String("signOut")
                                       ? QStringLiteral("signOutDialog")
                                       : QStringLiteral("deleteDialog");
            QTRY_VERIFY(app->showing(dialog));
            screenshot(*app, dialog + suffix);
            QVERIFY(app->click(QStringLiteral("confirmCancel")));
            QTRY_VERIFY(!app->showing(dialog));
        }
        // Neither cancelled dialog signed the user out or moved to another page.
        QCOMPARE(app->providers.router().location(), QStringLiteral("/app"));

        QVERIFY(app->click(QStringLiteral("redeemCode")));
        QTRY_VERIFY(app->showing(QStringLiteral("redeemSheet")));
        // Sixteen characters, the full length of a code, so that the form can be submitted and the
        // refusal comes from the backend. That is why the error is given 10 s to appear.
        QVERIFY(app->type(QStringLiteral("redeemCodeField"), QStringLiteral("ZZZZZZZZZZZZZZZZ")));
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(
            app->text(QStringLiteral("redeemError")),
            es ? QStringLiteral("Código no válido. Revisa que esté bien escrito.")
               : QStringLiteral("Invalid code. Check it was typed correctly."),
            10000);
        screenshot(*app, QStringLiteral("redeem_sheet") + suffix);
        QTest::keyClick(app->host.window(), Qt::Key_Escape);
        QTRY_VERIFY(!app->showing(QStringLiteral("redeemSheet")));

        QVERIFY(app->click(QStringLiteral("devicesRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("page:/app/devices")));
        // The object name carries the device's id, so this waits for the second device's own row
        // and not just for a list of some kind.
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("device:") + otherId), 10000);
        screenshot(*app, QStringLiteral("devices") + suffix);
        QVERIFY(app->click(QStringLiteral("removeDevice:") + otherId));
        QTRY_VERIFY(app->showing(QStringLiteral("removeDeviceDialog")));
        screenshot(*app, QStringLiteral("remove_device_dialog") + suffix);
        QVERIFY(app->click(QStringLiteral("removeDeviceCancel")));
        QTRY_VERIFY(!app->showing(QStringLiteral("removeDeviceDialog")));
        QVERIFY(app->click(QStringLiteral("back")));
        QTRY_COMPARE(app->providers.router().location(), QStringLiteral("/app"));

        QVERIFY(app->click(QStringLiteral("recoveryRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("page:/app/email")));
        screenshot(*app, QStringLiteral("link_email_address") + suffix);
        QVERIFY(app->type(QStringLiteral("emailField"), QStringLiteral("shots@example.org")));
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("codeField")), 10000);
        // The countdown runs on the virtual clock, which nothing has advanced here, so it still
        // reads 60 however long the backend took to answer.
        QCOMPARE(app->text(QStringLiteral("resendCode")),
                 es ? QStringLiteral("Reenviar en 60 s") : QStringLiteral("Resend in 60s"));
        screenshot(*app, QStringLiteral("link_email_code") + suffix);
    }

    // The free plan sheet as it waits and once it has timed out, in both languages.
    void freePlanSheetScreenshots_data() { screenshots_data(); }

    void freePlanSheetScreenshots() {
        QFETCH(QString, languageCode);
        UrlCatcher catcher;
        // Has to be in place before the click that opens the link, or the run would start a real
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        auto app = startOnAccountTab(languageCode);
        QVERIFY2(app, "the account tab did not show");
        QVERIFY(app->click(QStringLiteral("telegramOffer")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("freePlanSheet")), 10000);
        screenshot(*app, QStringLiteral("free_plan_waiting_") + languageCode);
        // Nobody presses Start: the poll that ends after 180 s gives up.
        for (int tick = 0; tick < 61; ++tick) {
            app->clock.advance(3s);
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            app->text(QStringLiteral("freePlanTitle")),
            languageCode == QLatin1String("es")
                ? QStringLiteral("El bot aún no confirma. Vuelve cuando termines en Telegram.")
                : QStringLiteral(
                      "The bot hasn't confirmed yet. Come back once you finish in Telegram."),
            10000);
        screenshot(*app, QStringLiteral("free_plan_timed_out_") + languageCode);
        // The timed-out sheet stays open until the user closes it, and the button that does so is
        // the same one as while waiting.
        QVERIFY(app->click(QStringLiteral("freePlanCancel")));
        QTRY_VERIFY(!app->showing(QStringLiteral("freePlanSheet")));
    }

    void linkAnEmail() {
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        QCOMPARE(app->text(QStringLiteral("recoverySubtitle")),
                 QStringLiteral("No recovery email: if you lose your number, nobody — not even us "
                                "— can give it back"));

        QVERIFY(app->click(QStringLiteral("recoveryRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("page:/app/email")));
        // An address the pattern refuses sends nothing.
        QVERIFY(app->type(QStringLiteral("emailField"), QStringLiteral("someone@example")));
        QVERIFY(app->click(QStringLiteral("linkEmailSubmit")));
        QTRY_COMPARE(app->text(QStringLiteral("linkEmailError")), QStringLiteral("Invalid email"));

        QVERIFY(app->type(QStringLiteral("emailField"), QStringLiteral(".org")));
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_VERIFY2(app->showing(QStringLiteral("codeField")), qPrintable(app->describe()));
        QCOMPARE(app->text(QStringLiteral("linkEmailIntro")),
                 QStringLiteral("We sent a 6-digit code to someone@example.org."));
        QCOMPARE(app->text(QStringLiteral("resendCode")), QStringLiteral("Resend in 60s"));
        // The code field is still empty, so there is nothing to submit.
        QVERIFY(!app->item(QStringLiteral("linkEmailSubmit"))->isEnabled());
        // The text is compared right after the advance, without a wait: the app's timers that fall
        // due run inside advance().
        app->clock.advance(1s);
        QCOMPARE(app->text(QStringLiteral("resendCode")), QStringLiteral("Resend in 59s"));
        screenshot(*app, QStringLiteral("link_email_code_en"));

        // A wrong code first, then the one the backend mailed.
        const QString code = otpFor(QStringLiteral("someone@example.org"));
        // Also catches the empty string otpFor() gives on failure, which would otherwise make the
        // right code look like just another wrong one below.
        QCOMPARE(code.size(), 6);
        // The real code could happen to be 000000, and then the wrong attempt would succeed. In
        // that one case 111111 is used instead.
        const QString wrong =
            code == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QVERIFY(app->type(QStringLiteral("codeField"), wrong));
        QVERIFY(app->click(QStringLiteral("linkEmailSubmit")));
        QTRY_COMPARE(app->text(QStringLiteral("linkEmailError")),
                     QStringLiteral("Wrong code. 4 attempts left."));
        QQuickItem* field = app->item(QStringLiteral("codeField"));
        // Emptied first because type() appends: the right code would otherwise follow the six
        // digits of the wrong one.
        field->setProperty("text", QString());
        QVERIFY(app->type(QStringLiteral("codeField"), code));
        QVERIFY(app->click(QStringLiteral("linkEmailSubmit")));

        QTRY_COMPARE_WITH_TIMEOUT(app->providers.router().location(), QStringLiteral("/app"),
                                  10000);
        // The subtitle was the "No recovery email" warning at the start, so this shows that the
        // tab took in the new state without a restart.
        QTRY_COMPARE(app->text(QStringLiteral("recoverySubtitle")), QStringLiteral("Linked"));
        QCOMPARE(app->lastSnack(), QStringLiteral("Recovery email linked"));
        QTRY_VERIFY(app->showing(QStringLiteral("recoveryMenuButton")));
        screenshot(*app, QStringLiteral("recovery_linked_en"));
    }

    // Every load of the list fails: the automatic retries run on the app's clock, and once
    // they are spent the screen shows `shown`. False when it never does.
    bool retriesSpentShow(TestApp& app, const QString& shown) {
        for (int wait = 0; wait < 40; ++wait) {
            if (app.showing(shown)) {
                return true;
            }
            QTest::qWait(100);
            app.clock.advance(7s);
        }
        // Looks once more, since the last round ended with an advance whose effect the loop didn't
        // check.
        return app.showing(shown);
    }

    // Queues one failure per expected request. The parameter keeps Qt Test from running this slot
    // as a case of its own.
    void failLoadingTheDevices(int times) {
        for (int i = 0; i < times; ++i) {
            QVERIFY(queueAnswer(QStringLiteral("GET"), QStringLiteral("/api/devices"), 503));
        }
    }

    // "Retry" stays on screen during the reload it starts, until the list replaces it; a
    // reload after a shown list that fails after its retries shows "Retry" instead of the
    // old list.
    void devicesRetryAndAFailedReload() {
        const QString otherId = secondDevice();
        QVERIFY(!otherId.isEmpty());
        // The first load and its ten retries.
        failLoadingTheDevices(AsyncValueBase::maxRetries + 1);

        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        QVERIFY(app->click(QStringLiteral("devicesRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("page:/app/devices")));
        QVERIFY(app->showing(QStringLiteral("devicesLoading")));
        QVERIFY2(retriesSpentShow(*app, QStringLiteral("devicesRetry")),
                 qPrintable(app->describe()));
        QVERIFY(!app->showing(QStringLiteral("devicesLoading")));
        screenshot(*app, QStringLiteral("devices_retry_en"));

        // The reload answers slowly: the button stays meanwhile.
        QVERIFY(queueAnswer(QStringLiteral("GET"), QStringLiteral("/api/devices"), 0, 1500));
        QVERIFY(app->click(QStringLiteral("devicesRetry")));
        QTest::qWait(700);
        QVERIFY(app->showing(QStringLiteral("devicesRetry")));
        QVERIFY(!app->showing(QStringLiteral("devicesLoading")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("device:") + otherId), 10000);
        QVERIFY(!app->showing(QStringLiteral("devicesRetry")));

        // A removal reloads the list, slowly, and it fails (the visit has spent its retries):
        // the old list stays while the reload runs, then "Retry" replaces it.
        QVERIFY(queueAnswer(QStringLiteral("GET"), QStringLiteral("/api/devices"), 503, 1500));
        QVERIFY(app->click(QStringLiteral("removeDevice:") + otherId));
        QTRY_VERIFY(app->showing(QStringLiteral("removeDeviceDialog")));
        QVERIFY(app->click(QStringLiteral("removeDeviceConfirm")));
        QTRY_VERIFY(!app->showing(QStringLiteral("removeDeviceDialog")));
        // The list's answer is held back for 1.5 s, so 300 ms after the dialog has closed the
        // reload is still running and the old list can be checked.
        QTest::qWait(300);
        QVERIFY(app->showing(QStringLiteral("devicesList")));
        QVERIFY(!app->showing(QStringLiteral("devicesLoading")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("devicesRetry")), 10000);
        QVERIFY(!app->showing(QStringLiteral("devicesList")));
    }

    // Each opening of the redeem sheet starts fresh, even while a dismissed redemption still
    // runs; that redemption's success only posts its snack bar, and a late failure shows
    // nowhere.
    void aDismissedRedemptionLeavesTheNextSheetAlone() {
        // The same code serves both rounds. The first uses it up, which doesn't matter to the
        // second because its answer is forced to 500.
        const QString code = seededCode(3);
        QVERIFY(!code.isEmpty());
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");

        for (const int status : {0, 500}) {
            // The 1.5 s leave time to dismiss the sheet and open the next one while the request is
            // out. Status 0 makes the late answer a success and 500 a failure.
            QVERIFY(
                queueAnswer(QStringLiteral("POST"), QStringLiteral("/api/redeem"), status, 1500));
            QVERIFY(app->click(QStringLiteral("redeemCode")));
            QTRY_VERIFY(app->showing(QStringLiteral("redeemSheet")));
            QVERIFY(app->type(QStringLiteral("redeemCodeField"), code));
            QTest::keyClick(app->host.window(), Qt::Key_Return);
            // Waits until the request is running before the sheet is dismissed. Escape pressed
            // earlier would close an idle sheet, and the case would check nothing.
            QTRY_VERIFY(app->item(QStringLiteral("redeemSubmit"))->property("busy").toBool());
            QTest::keyClick(app->host.window(), Qt::Key_Escape);
            QTRY_VERIFY(!app->showing(QStringLiteral("redeemSheet")));

            // Read before the late answer comes. In the second round this is the first round's
            // success message, so the comparison below shows that the failure put nothing in its
            // place.
            const QString snackBefore = app->lastSnack();
            QVERIFY(app->click(QStringLiteral("redeemCode")));
            QTRY_VERIFY(app->showing(QStringLiteral("redeemSheet")));
            QCOMPARE(app->text(QStringLiteral("redeemCodeField")), QString());
            QVERIFY(!app->item(QStringLiteral("redeemSubmit"))->property("busy").toBool());
            QVERIFY(!app->showing(QStringLiteral("redeemError")));

            // The old redemption ends while the new sheet is open.
            QTest::qWait(2000);
            QVERIFY2(app->showing(QStringLiteral("redeemSheet")), qPrintable(app->describe()));
            QCOMPARE(app->text(QStringLiteral("redeemCodeField")), QString());
            QVERIFY(!app->item(QStringLiteral("redeemSubmit"))->property("busy").toBool());
            QVERIFY(!app->showing(QStringLiteral("redeemError")));
            if (status == 0) {
                QCOMPARE(app->lastSnack(), QStringLiteral("3 months added to your account"));
            } else {
                QCOMPARE(app->lastSnack(), snackBefore);
            }
            // Closed so that the next round starts from the account tab.
            QTest::keyClick(app->host.window(), Qt::Key_Escape);
            QTRY_VERIFY(!app->showing(QStringLiteral("redeemSheet")));
        }
    }

    void removeAnotherDeviceThenThisOne() {
        const QString otherId = secondDevice();
        QVERIFY(!otherId.isEmpty());

        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        // The app's own device and the second one: both count against the limit of 5.
        QTRY_COMPARE_WITH_TIMEOUT(app->text(QStringLiteral("devicesSubtitle")),
                                  QStringLiteral("2 of 5 in use"), 10000);
        QVERIFY(app->click(QStringLiteral("devicesRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("page:/app/devices")));
        QTRY_VERIFY2_WITH_TIMEOUT(app->showing(QStringLiteral("device:") + otherId),
                                  qPrintable(app->describe()), 10000);
        QCOMPARE(app->text(QStringLiteral("devicesLimitLine")), QStringLiteral("2 of 5 in use"));
        QVERIFY(app->showing(QStringLiteral("thisDevicePill")));
        // This device is in the list, so the card for one that isn't has no place here.
        QVERIFY(!app->showing(QStringLiteral("notListedCard")));

        // Cancelling changes nothing.
        QVERIFY(app->click(QStringLiteral("removeDevice:") + otherId));
        QTRY_VERIFY(app->showing(QStringLiteral("removeDeviceDialog")));
        QVERIFY(app->click(QStringLiteral("removeDeviceCancel")));
        QTRY_VERIFY(!app->showing(QStringLiteral("removeDeviceDialog")));

        QVERIFY(app->click(QStringLiteral("removeDevice:") + otherId));
        QTRY_VERIFY(app->showing(QStringLiteral("removeDeviceDialog")));
        // Just the end is compared, because the message begins with the device's name in quotes.
        QVERIFY2(app->text(QStringLiteral("removeDeviceMessage"))
                     .endsWith(QStringLiteral(
                         "\" will lose VPN access. You can register it again later.")),
                 qPrintable(app->text(QStringLiteral("removeDeviceMessage"))));
        QVERIFY(app->click(QStringLiteral("removeDeviceConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(!app->showing(QStringLiteral("device:") + otherId), 10000);
        QTRY_COMPARE(app->text(QStringLiteral("devicesLimitLine")),
                     QStringLiteral("1 of 5 in use"));

        // This device: the other text; the slot is freed, the user stays signed in.
        const QString thisId = *app->providers.bffClient().deviceId();
        QVERIFY(app->click(QStringLiteral("removeDevice:") + thisId));
        QTRY_VERIFY(app->showing(QStringLiteral("removeDeviceDialog")));
        QCOMPARE(app->text(QStringLiteral("removeDeviceMessage")),
                 QStringLiteral("This device will disconnect and register again the next time "
                                "you connect."));
        QVERIFY(app->click(QStringLiteral("removeDeviceConfirm")));
        // The screen doesn't tell which request was sent, so the backend's own log is asked for
        // those to this device's path. A failed query counts as no requests, and the QTRY below
        // simply asks again.
        const auto requests = [&] {
            const auto reply = runTask(
                backend_->get(QStringLiteral("/test/requests?path=/api/devices/") + thisId));
            return reply.succeeded() ? reply.value->toArray() : QJsonArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!requests().isEmpty(), 10000);
        QCOMPARE(requests().first().toObject().value(QStringLiteral("method")).toString(),
                 QStringLiteral("DELETE"));
        // Removing this device is not a sign-out: the session goes on and the user stays on the
        // devices page.
        QVERIFY(app->providers.session().state().authenticated);
        QCOMPARE(app->providers.router().location(), QStringLiteral("/app/devices"));
    }

    void redeemASeededCode() {
        const QString threeMonths = seededCode(3);
        QVERIFY(!threeMonths.isEmpty());

        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        // The new account has no plan yet, which makes the change to "Active until" below
        // meaningful.
        QVERIFY(app->visibleTexts().contains(QStringLiteral("Inactive")));
        QVERIFY(app->click(QStringLiteral("redeemCode")));
        QTRY_VERIFY(app->showing(QStringLiteral("redeemSheet")));
        // Typed in lower case with spaces: shown in upper case in groups joined by "-".
        QString typed = threeMonths;
        // Without the hyphens the code has 16 characters. The first 8 go in as lower case, then a
        // space and the next 7, which makes 15, so the button must still be off. The last
        // character is typed on its own and turns it on. The space counts for nothing.
        typed.remove(QLatin1Char('-'));
        QVERIFY(app->type(QStringLiteral("redeemCodeField"),
                          typed.left(8).toLower() + QStringLiteral(" ") + typed.mid(8, 7)));
        QVERIFY(!app->item(QStringLiteral("redeemSubmit"))->isEnabled());
        app->typeKeys(typed.right(1));
        QCOMPARE(app->text(QStringLiteral("redeemCodeField")), threeMonths.toUpper());
        QVERIFY(app->item(QStringLiteral("redeemSubmit"))->isEnabled());
        QTest::keyClick(app->host.window(), Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(app->lastSnack(),
                                  QStringLiteral("3 months added to your account"), 10000);
        QTRY_VERIFY(!app->showing(QStringLiteral("redeemSheet")));
        // Exactly one visible text may carry the new end date. The date itself varies with the day
        // of the run, so only the words before it are matched.
        QTRY_VERIFY2(app->visibleTexts().filter(QStringLiteral("Active until ")).size() == 1,
                     qPrintable(app->describe()));
        screenshot(*app, QStringLiteral("redeemed_en"));

        // The same code again: the failure stays in the sheet under the field.
        QVERIFY(app->click(QStringLiteral("redeemCode")));
        QTRY_VERIFY(app->showing(QStringLiteral("redeemSheet")));
        // This time the code goes in with its hyphens, and the field ends up with the same text as
        // before, so typed separators are not doubled.
        QVERIFY(app->type(QStringLiteral("redeemCodeField"), threeMonths));
        QTest::keyClick(app->host.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app->text(QStringLiteral("redeemError")),
                                  QStringLiteral("This code was already redeemed."), 10000);
        QVERIFY(app->showing(QStringLiteral("redeemSheet")));
        QCOMPARE(app->text(QStringLiteral("redeemCodeField")), threeMonths.toUpper());
    }

    void claimTheFreePlan() {
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        QVERIFY(app->showing(QStringLiteral("telegramOffer")));
        QVERIFY(!app->showing(QStringLiteral("freePlanRow")));

        QVERIFY(app->click(QStringLiteral("telegramOffer")));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("freePlanSheet")), 10000);
        // One click opens one link. The count also makes first() further down valid.
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(app->text(QStringLiteral("freePlanTitle")),
                 QStringLiteral("Waiting for the bot…"));
        screenshot(*app, QStringLiteral("free_plan_waiting_en"));

        // The first poll, before the user has pressed Start: still waiting.
        app->clock.advance(3s);
        // Gives the poll's answer real time to arrive. Without it the title would be compared
        // before the poll could change anything, and the check would pass for the wrong reason.
        QTest::qWait(500);
        QCOMPARE(app->text(QStringLiteral("freePlanTitle")),
                 QStringLiteral("Waiting for the bot…"));

        // The user presses Start in the bot's chat; the next poll sees the plan.
        const QUrl link = catcher.opened.first();
        QVERIFY(runTask(backend_->get(link.path() + QStringLiteral("?") + link.query())).finished);
        app->clock.advance(3s);
        QTRY_COMPARE_WITH_TIMEOUT(app->text(QStringLiteral("freePlanTitle")),
                                  QStringLiteral("Free plan active!"), 10000);
        QVERIFY(!app->showing(QStringLiteral("freePlanCancel")));
        screenshot(*app, QStringLiteral("free_plan_confirmed_en"));
        // Pins the closing time from both sides: after 1399 ms the sheet still shows, and 1 ms
        // later, at 1400 ms, it closes.
        app->clock.advance(1399ms);
        QVERIFY(app->showing(QStringLiteral("freePlanSheet")));
        app->clock.advance(1ms);
        QTRY_VERIFY(!app->showing(QStringLiteral("freePlanSheet")));
        QTRY_VERIFY(app->showing(QStringLiteral("freePlanRow")));
        // The end date differs from run to run, so the comparison stops before it.
        QVERIFY2(app->text(QStringLiteral("freePlanLine"))
                     .startsWith(QStringLiteral("0 B of 10 GB · until ")),
                 qPrintable(app->text(QStringLiteral("freePlanLine"))));
        QVERIFY(!app->showing(QStringLiteral("telegramOffer")));
    }

    void switchToSpanishAndBack() {
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        // Taken before the switch as the list to compare against. The handful of texts looked up
        // in it first prove that it was filled, because an empty list would let the loop further
        // down pass without checking anything.
        const QStringList english = app->visibleTexts();
        for (const char* text :
             {"Account", "Top up", "Redeem code", "Sign out", "System default"}) {
            QVERIFY2(english.contains(QString::fromUtf8(text)), text);
        }

        QVERIFY(app->click(QStringLiteral("languageRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("languageDialog")));
        QVERIFY(app->click(QStringLiteral("language:es")));
        QTRY_COMPARE(app->providers.locale().languageCode(), QStringLiteral("es"));
        QTRY_VERIFY(!app->showing(QStringLiteral("languageDialog")));
        const QStringList spanish = app->visibleTexts();
        // Every text that has a Spanish form changed at once, the shell's tabs included.
        for (const char* text :
             {"Cuenta", "Inicio", "Servidores", "Recargar", "Canjear código", "Cerrar sesión",
              "Eliminar cuenta", "Español", "Idioma", "Acerca de", "Estado", "Inactiva"}) {
            QVERIFY2(spanish.contains(QString::fromUtf8(text)), text);
        }
        const QStringList sameInBoth{QStringLiteral("English"), QStringLiteral("Zemora VPN")};
        // Works from the English side, so a text someone adds later without a translation is
        // caught without being listed here. Exempt are the two names that are the same in both
        // languages and texts of just digits, spaces, dots, brackets and bullets, such as the
        // masked number or "1.2.3 (45)".
        for (const QString& text : english) {
            QVERIFY2(!spanish.contains(text) || sameInBoth.contains(text) ||
                         text.contains(QRegularExpression(QStringLiteral("^[0-9 .()•]+$"))),
                     qPrintable(QStringLiteral("still in English: ") + text));
        }
        // The choice is in the store and not just in the running app, which is what a later start
        // can read.
        QCOMPARE(store_->value(LocaleController::localeOverrideKey), QStringLiteral("es"));

        QVERIFY(app->click(QStringLiteral("languageRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("languageDialog")));
        QVERIFY(app->click(QStringLiteral("language:en")));
        QTRY_COMPARE(app->providers.locale().languageCode(), QStringLiteral("en"));
        QTRY_VERIFY(app->visibleTexts().contains(QStringLiteral("Top up")));
        QVERIFY(app->visibleTexts().contains(QStringLiteral("English")));

        // "System default" removes the stored choice.
        QVERIFY(app->click(QStringLiteral("languageRow")));
        QTRY_VERIFY(app->showing(QStringLiteral("languageDialog")));
        QVERIFY(app->click(QStringLiteral("language:system")));
        // An empty code stands for following the system, as opposed to an explicit "en" or "es".
        QTRY_COMPARE(app->providers.locale().languageCode(), QString());
        QTRY_VERIFY(!store_->value(LocaleController::localeOverrideKey).has_value());
    }

    void signOutBringsTheTunnelDownFirst() {
        // 86400 * 30 is 2592000 s, so the account has 30 days left and connecting gets as far as
        // the engine.
        changeAccount({{QStringLiteral("expireInSec"), 86400 * 30}});
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        VpnNotifier& vpn = app->providers.vpn();
        QCoro::Task<> connecting = vpn.connect();
        // The engine may not exist yet when the first look is taken, and a missing one counts as
        // no starts.
        QTRY_COMPARE_WITH_TIMEOUT(app->engine ? app->engine->starts : 0, 1, 10000);
        app->engine->report(VpnStatus{VpnStage::connected, QStringLiteral("203.0.113.7"), {}});
        QTRY_COMPARE(vpn.state().stage, VpnStage::connected);

        QVERIFY(app->click(QStringLiteral("signOut")));
        QTRY_VERIFY(app->showing(QStringLiteral("signOutDialog")));
        QVERIFY(app->click(QStringLiteral("confirmCancel")));
        QTRY_VERIFY(!app->showing(QStringLiteral("signOutDialog")));
        // Cancelling must leave the tunnel alone, and a count of 0 here also makes the later 1
        // belong to the confirmed sign-out.
        QCOMPARE(app->engine->stops, 0);

        QVERIFY(app->click(QStringLiteral("signOut")));
        QTRY_VERIFY(app->showing(QStringLiteral("signOutDialog")));
        QVERIFY(app->click(QStringLiteral("confirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(app->providers.router().location(), QStringLiteral("/welcome"),
                                  10000);
        // Three checks together prove the order: the tunnel was stopped once, the token was still
        // stored at that moment, and it is gone now.
        QCOMPARE(app->engine->stops, 1);
        QVERIFY(app->engine->tokenStoredAtStop);
        QVERIFY(!store_->value(BffClient::tokenKey).has_value());
    }

    // "Copy diagnostics": the version, the platform, the service and the app's own log on the
    // clipboard, with nothing of the account in it; in both languages.
    void copyDiagnostics_data() { screenshots_data(); }

    void copyDiagnostics() {
        QFETCH(QString, languageCode);
        // Declared before the log, the login item, the startup choices and the app, so it is
        // destroyed after them. The app comes last and goes first, because it is given pointers to
        // the log and the startup choices.
        QTemporaryDir logDir;
        AppLog log(logDir.filePath(QStringLiteral("zemora.log")));
        const QString token = store_->value(BffClient::tokenKey).value_or(QString());
        QVERIFY(!token.isEmpty());
        // The autostart entry goes to a configuration folder of the test's own.
        qputenv("XDG_CONFIG_HOME", logDir.filePath(QStringLiteral("config")).toUtf8());
        const auto loginItem = LoginItem::forPlatform(QStringLiteral("/usr/bin/zemora"));
        StartupChoices startup(*store_, *loginItem);
        // Built by hand because startOnAccountTab() passes neither a log nor startup choices. The
        // steps to the account tab are otherwise the same.
        auto app = std::make_unique<TestApp>(
            *store_, backend_->baseUrl(),
            QStringList{languageCode == u"es" ? QStringLiteral("es-ES") : QStringLiteral("en-US")},
            &log, &startup);
        QVERIFY(app->host.load() && QTest::qWaitForWindowExposed(app->host.window()));
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("mainShell")), 15000);
        app->item(QStringLiteral("mainShell"))->setProperty("currentIndex", 2);
        QTRY_VERIFY_WITH_TIMEOUT(app->showing(QStringLiteral("statusRow")), 10000);
        // Something of the account in the log's way: a message that quotes the number.
        log.write(QStringLiteral("warning a library quoted ") + number_ + u' ' + token);

        // The two choices of how the app starts with the session.
        QQuickItem* scroller = app->item(QStringLiteral("accountScroller"));
        QQuickItem* card = app->item(QStringLiteral("startupCard"));
        QVERIFY(card);
        // Puts the card's top 120 px below the top of the view: a card at 900 in the content gives
        // a contentY of 780. The position is mapped to the scroller's content item because the
        // card may sit several parents deep.
        scroller->setProperty(
            "contentY",
            card->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                    .y() -
                120);
        QTRY_VERIFY(app->showing(QStringLiteral("launchAtLoginSwitch")));
        QVERIFY(app->click(QStringLiteral("launchAtLoginSwitch")));
        // Follows one press through its layers: the choice in memory, the login item that acts on
        // it, and the value "1" kept in the store.
        QTRY_VERIFY(startup.launchAtLogin());
        QTRY_VERIFY(loginItem->enabled());
        QTRY_COMPARE(store_->value(StartupChoices::launchAtLoginKey),
                     std::optional<QString>(u"1"_qs));
        QVERIFY(app->item(QStringLiteral("launchAtLoginSwitch"))->property("checked").toBool());
        // The two switches are independent, so turning the first on must leave the second off.
        QVERIFY(!app->item(QStringLiteral("connectAtStartSwitch"))->property("checked").toBool());
        const QStringList shown = app->visibleTexts();
        QVERIFY2(shown.contains(languageCode == u"es" ? QStringLiteral("Abrir al iniciar sesión")
                                                      : QStringLiteral("Launch at login")),
                 qPrintable(shown.join(u'|')));
        QVERIFY2(
            shown.contains(languageCode == u"es" ? QStringLiteral("Conectar al abrir la app")
                                                 : QStringLiteral("Connect when the app starts")),
            qPrintable(shown.join(u'|')));
        screenshot(*app, QStringLiteral("startup_choices_") + languageCode);
        // Switched off again, which has to take the login item away and not just change the
        // switch.
        QVERIFY(app->click(QStringLiteral("launchAtLoginSwitch")));
        QTRY_VERIFY(!loginItem->enabled());

        scroller->setProperty("contentY",
                              scroller->property("contentHeight").toReal() - scroller->height());
        QTRY_VERIFY(app->showing(QStringLiteral("copyDiagnostics")));
        QVERIFY(app->click(QStringLiteral("copyDiagnostics")));
        const QString copied = languageCode == u"es"
                                   ? QStringLiteral(
                                         "Diagnóstico copiado. Pégalo en tu mensaje al "
                                         "soporte.")
                                   : QStringLiteral(
                                         "Diagnostics copied. Paste them into your "
                                         "message to support.");
        // The clipboard is read after this message has appeared, since the service report comes
        // from an asynchronous call and the text is not ready at the moment of the click.
        QTRY_COMPARE(app->lastSnack(), copied);
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY2(text.startsWith(QStringLiteral("Zemora VPN ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nPlatform: ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nService: no tunnel running\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" app: started ")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" session: signed in")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("a library quoted [token] [token]")),
                 qPrintable(text));
        // Looks in the log file as well as on the clipboard: masking just the copied text would
        // leave the number and the token readable on disk.
        for (const QString& secret : {number_, token}) {
            QVERIFY2(!text.contains(secret), qPrintable(text));
            QFile file(log.path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(!file.readAll().contains(secret.toUtf8()));
        }
        QTRY_VERIFY(app->showing(QStringLiteral("snackBar")));
        screenshot(*app, QStringLiteral("diagnostics_copied_") + languageCode);
    }

    void aFailedDeletionKeepsTheUserSignedIn() {
        // The order waits for a DELETE on this path, so the app's start-up requests don't use it
        // up.
        QVERIFY(queueAnswer(QStringLiteral("DELETE"), QStringLiteral("/api/account"), 500));
        auto app = startOnAccountTab(QStringLiteral("en"));
        QVERIFY2(app, "the account tab did not show");
        // Behind the dialog the page darkens; the style's own dim would lighten it.
        const auto lightnessAtTheTop = [&] {
            const QImage shot = app->host.window()->grabWindow();
            return shot.pixelColor(QPoint(4, 4) * shot.devicePixelRatio()).lightness();
        };
        // Measured before the dialog opens, as the point of comparison for the darkened page.
        const int before = lightnessAtTheTop();
        QVERIFY(app->click(QStringLiteral("deleteAccount")));
        QTRY_VERIFY(app->showing(QStringLiteral("deleteDialog")));
        QVERIFY(app->visibleTexts().contains(QStringLiteral("Delete forever")));
        QVERIFY2(lightnessAtTheTop() < before,
                 qPrintable(QStringLiteral("%1, was %2").arg(lightnessAtTheTop()).arg(before)));
        QVERIFY(app->click(QStringLiteral("confirmAccept")));
        QTRY_COMPARE_WITH_TIMEOUT(app->lastSnack(),
                                  QStringLiteral("Something went wrong. Please try again."), 10000);
        // Session, route and token are checked separately, because losing any one of them after a
        // failed deletion would leave the user without the account that still exists.
        QVERIFY(app->providers.session().state().authenticated);
        QCOMPARE(app->providers.router().location(), QStringLiteral("/app"));
        QVERIFY(store_->value(BffClient::tokenKey).has_value());
        QTRY_VERIFY(app->showing(QStringLiteral("snackBar")));
        screenshot(*app, QStringLiteral("delete_failed_en"));
    }
};

// Creates the application object and runs the slots as cases. The .moc file below has to be
// included because classes with Q_OBJECT are defined in this .cpp, and without it their
// meta-object code would be missing at link time.
QTEST_MAIN(AccountWindowTest)
#include "tst_account_window.moc"
