// The recovery code screen's state against the stand-in backend, on a clock that moves only
// when the test says so: the wait before another code counts down once a second, a resend
// names the new request and restarts the wait (with the backend's own figure when it refuses
// for now), and every verification failure shows its text in both languages.

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "api/bff_client.h"
#include "l10n/active_localizations.h"
#include "router/recovery_code_args.h"
#include "screens/recovery_code_model.h"
#include "state/locale_controller.h"
#include "state/session_notifier.h"
#include "support/devbackend_process.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

using namespace std::chrono_literals;

namespace {

// Drives the model through a real client and session against one backend process that serves the
// whole run. Before each test the backend is reset and the client, session, locale and clock are
// built anew. A test then makes its model through model(), calls verify() or resend(), and waits
// with settle() until the request has ended. Failures come from answers queued at /test/next,
// which have to be posted before the call they are meant for. Two clocks are in play: the virtual
// one moves the model's countdown, the backend keeps its own, and a test that needs both moved
// must move both.
QJsonObject forcedAnswer(const QString& path, int status, const QJsonValue& body) {
    return QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("body"), body}};
}

// Makes up arguments without asking the backend, so the backend knows nothing of the request they
// name. That suits tests that send nothing or queue the answer themselves; tests against the real
// rules take their OtpStart from recoveryStart().
RecoveryCodeArgs argsFor(const QString& email, const QString& requestId, int resendAfterSec) {
    OtpStart otp;
    otp.requestId = requestId;
    otp.resendAfterSec = resendAfterSec;
    return RecoveryCodeArgs{email, otp};
}

}  // namespace

// The fields stand in order of dependency: the client works on the store, the session on the
// client, the texts on the locale. cleanup() takes them down against that order, so keep both in
// step when adding one.
class RecoveryCodeModelTest : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase() and kept for the whole run; what it remembers between tests
    // is wiped by the reset in init().
    std::unique_ptr<DevbackendProcess> backend_;
    // Shared by client_ and locale_, so it has to outlive both.
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<BffClient> client_;
    // Tests read its state to learn whether a sign-in really took place, apart from what the model
    // reports.
    std::unique_ptr<SessionNotifier> session_;
    std::unique_ptr<LocaleController> locale_;
    // Set by model(), not by init(), because the language differs from row to row.
    std::unique_ptr<ActiveLocalizations> l10n_;
    std::unique_ptr<VirtualClock> clock_;

    // `language` pins the texts: "en" or "es".
    std::unique_ptr<RecoveryCodeModel> model(const RecoveryCodeArgs& args,
                                             const QString& language = QStringLiteral("en")) {
        // Replacing the texts destroys the object an earlier model was given, so a test should
        // make one model at a time.
        l10n_ = std::make_unique<ActiveLocalizations>(*locale_, QStringList{language});
        auto made = std::make_unique<RecoveryCodeModel>();
        made->use(*session_, *clock_, *l10n_, args);
        return made;
    }

    // An account with `email` linked for recovery, made as on another device; its number.
    QString accountWithEmail(const QString& email) {
        // Store and client are local, so what this client keeps goes away on return and session_
        // stays signed out, which the later checks on its state rely on.
        MemorySecureStore store;
        BffClient client(store, backend_->baseUrl());
        require(runTask(client.loadToken()));
        const AccountCreated created = require(runTask(client.createAccount()));
        // Linking takes two steps: the start gives the request id, the code comes by mail, and the
        // verification needs both.
        const OtpStart otp = require(runTask(client.linkEmailStart(email)));
        require(runTask(client.linkEmailVerify(mailedCode(email), otp.requestId)));
        return created.accountNumber;
    }

    // Reads the code last mailed to the address from the backend's test endpoint. Read it before
    // asking for another if the older one is still wanted. A reply without a code gives an empty
    // string, which verify() refuses to send.
    QString mailedCode(const QString& email) {
        const QJsonValue otp =
            require(runTask(backend_->get(QStringLiteral("/test/otp?email=") + email)));
        return otp.toObject().value(QStringLiteral("code")).toString();
    }

    // Unwraps an outcome or throws its description. The helpers return values, and QVERIFY cannot
    // be used there because on failure it leaves with a bare return.
    template <typename T>
    static T require(const TaskOutcome<T>& outcome) {
        if (!outcome.succeeded()) {
            throw std::runtime_error(outcome.describe().toStdString());
        }
        // An outcome of void has no value to read, so the other branch must be discarded at
        // compile time, not merely skipped.
        if constexpr (std::is_void_v<T>) {
            return;
        } else {
            return *outcome.value;
        }
    }

    // Runs the event loop until the model's request has ended.
    static bool settle(RecoveryCodeModel& model) {
        // Gives false after 15 seconds of real time. Call it after verify() or resend() has
        // returned true; before that the model is not busy and the wait ends at once. The virtual
        // clock stands still meanwhile, so the countdown keeps its figure.
        return QTest::qWaitFor([&model] { return !model.busy(); }, 15000);
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        // An empty address is the sign that the process did not start. Failing here makes Qt Test
        // skip the test functions instead of letting each one run into its own timeout.
        QVERIFY2(!backend_->baseUrl().isEmpty(), qPrintable(backend_->startError()));
    }

    void init() {
        // Runs before each data row as well as each test. Counts taken from /test/requests rely on
        // it: codesOfOtherLengthsAreNotSent() expects none, though earlier rows did post to that
        // path.
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
        store_ = std::make_unique<MemorySecureStore>();
        client_ = std::make_unique<BffClient>(*store_, backend_->baseUrl());
        // Recovery never signs out, so the VPN holder is never needed.
        session_ = std::make_unique<SessionNotifier>(*client_, []() -> VpnNotifier& {
            throw std::logic_error("the recovery screens do not reach the VPN");
        });
        // Waits for the session's start-up check, so that it cannot change the state in the middle
        // of a test.
        QVERIFY(runTask(session_->settled()).succeeded());
        locale_ = std::make_unique<LocaleController>(*store_);
        clock_ = std::make_unique<VirtualClock>();
    }

    // The test's own model is a local and is gone by now, but its countdown may still wait on the
    // clock. The timers are run out first so that nothing is left waiting on a clock that no
    // longer exists.
    void cleanup() {
        // Countdowns of models that are gone wake up, see it, and end.
        while (clock_->fireNext()) {
        }
        // From here on users go before what they use: the texts before the locale, the session
        // before the client, and the store last.
        clock_.reset();
        l10n_.reset();
        session_.reset();
        client_.reset();
        locale_.reset();
        store_.reset();
    }

    // Each row gives the wait, the virtual seconds that pass, and what the screen then shows. The
    // values must follow the order of the columns.
    void countdown_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("resendAfterSec");
        QTest::addColumn<int>("elapsedSec");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("canResend");
        QTest::newRow("en, at once") << "en" << 60 << 0 << 60 << "Resend in 60s" << false;
        QTest::newRow("en, after a second") << "en" << 60 << 1 << 59 << "Resend in 59s" << false;
        QTest::newRow("en, one second left") << "en" << 60 << 59 << 1 << "Resend in 1s" << false;
        QTest::newRow("en, run out") << "en" << 60 << 60 << 0 << "Resend code" << true;
        // Thirty seconds beyond the end of the wait: the figure must stay at 0 and not run on to
        // -30.
        QTest::newRow("en, stopped at zero") << "en" << 60 << 90 << 0 << "Resend code" << true;
        // A wait of zero allows a resend from the start, and the five seconds that pass change
        // nothing.
        QTest::newRow("en, no wait") << "en" << 0 << 5 << 0 << "Resend code" << true;
        // The Spanish label has a space before the unit, the English one has none.
        QTest::newRow("es, at once") << "es" << 45 << 0 << 45 << "Reenviar en 45 s" << false;
        QTest::newRow("es, after ten seconds")
            << "es" << 45 << 10 << 35 << "Reenviar en 35 s" << false;
        QTest::newRow("es, run out")
            << "es" << 45 << 45 << 0 << QStringLiteral("Reenviar código") << true;
    }

    void countdown() {
        QFETCH(QString, language);
        QFETCH(int, resendAfterSec);
        QFETCH(int, elapsedSec);
        QFETCH(int, secondsLeft);
        QFETCH(QString, label);
        QFETCH(bool, canResend);
        auto code = model(
            argsFor(QStringLiteral("ana@example.com"), QStringLiteral("req-1"), resendAfterSec),
            language);
        // Attached after model() has set everything up, so it counts the ticks alone. With a wait
        // of 60 and 90 seconds passed the count is min(90, 60) = 60; with no wait it is min(5, 0)
        // = 0.
        QSignalSpy changes(code.get(), &RecoveryCodeModel::changed);
        clock_->advance(std::chrono::seconds(elapsedSec));
        QCOMPARE(code->secondsLeft(), secondsLeft);
        QCOMPARE(code->resendLabel(), label);
        QCOMPARE(code->canResend(), canResend);
        // One change a second while it counts, none after it stopped.
        QCOMPARE(changes.count(), std::min(elapsedSec, resendAfterSec));
        // A countdown that has ended must not keep a timer armed, or it would go on waking up for
        // nothing.
        if (secondsLeft == 0) {
            QCOMPARE(clock_->pendingTimers(), 0);
        }
    }

    void verificationFailures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("errorText");
        // The backend's answer to a wrong code, with the number of tries still open.
        const auto wrong = [](int attemptsLeft) {
            return QJsonObject{{QStringLiteral("message"), QStringLiteral("invalid_code")},
                               {QStringLiteral("attemptsLeft"), attemptsLeft}};
        };
        // The count may be absent, and the text must then do without a number instead of showing a
        // zero.
        const QJsonObject wrongWithoutCount{
            {QStringLiteral("message"), QStringLiteral("invalid_code")}};
        const QJsonObject expired{{QStringLiteral("message"), QStringLiteral("code_expired")}};
        const QJsonObject tooMany{{QStringLiteral("message"), QStringLiteral("too_many_attempts")}};
        const QJsonObject broken{{QStringLiteral("message"), QStringLiteral("internal")}};
        QTest::newRow("en, 4 attempts left")
            << "en" << 400 << wrong(4) << "Wrong code. 4 attempts left.";
        QTest::newRow("en, 2 attempts left")
            << "en" << 400 << wrong(2) << "Wrong code. 2 attempts left.";
        // One attempt takes the singular, so this row has its own text, as does its Spanish
        // counterpart.
        QTest::newRow("en, 1 attempt left")
            << "en" << 400 << wrong(1) << "Wrong code. 1 attempt left.";
        // Zero gives the same text as a missing count: "0 attempts left" is not shown.
        QTest::newRow("en, none left")
            << "en" << 400 << wrong(0) << "Wrong code. Request a new one if the problem persists.";
        QTest::newRow("en, no count given")
            << "en" << 400 << wrongWithoutCount
            << "Wrong code. Request a new one if the problem persists.";
        QTest::newRow("en, expired")
            << "en" << 410 << expired << "The code expired. Request a new one.";
        QTest::newRow("en, too many attempts")
            << "en" << 429 << tooMany << "Too many attempts. Request a new code.";
        // A failure that is neither a wrong code, an expired one nor too many attempts falls back
        // to the generic text.
        QTest::newRow("en, server error")
            << "en" << 500 << broken << "Something went wrong. Please try again.";
        QTest::newRow("es, 4 attempts left")
            << "es" << 400 << wrong(4)
            << QStringLiteral("Código incorrecto. Te quedan 4 intentos.");
        QTest::newRow("es, 1 attempt left")
            << "es" << 400 << wrong(1) << QStringLiteral("Código incorrecto. Te queda 1 intento.");
        QTest::newRow("es, none left")
            << "es" << 400 << wrong(0)
            << QStringLiteral("Código incorrecto. Pide uno nuevo si el problema sigue.");
        QTest::newRow("es, expired")
            << "es" << 410 << expired << QStringLiteral("El código expiró. Pide uno nuevo.");
        QTest::newRow("es, too many attempts")
            << "es" << 429 << tooMany
            << QStringLiteral("Demasiados intentos. Pide un código nuevo.");
        QTest::newRow("es, server error")
            << "es" << 500 << broken << QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
    }

    // Each failure shows its text; the user stays signed out on the screen, free to retry.
    void verificationFailures() {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, errorText);
        // Queued before the model sends anything. The backend never issued req-1, so the row's
        // result has to come from this answer and not from the real rules.
        QVERIFY(runTask(backend_->post(
                            QStringLiteral("/test/next"),
                            forcedAnswer(QStringLiteral("/api/recovery/verify"), status, body)))
                    .succeeded());
        auto code = model(argsFor(QStringLiteral("ana@example.com"), QStringLiteral("req-1"), 60),
                          language);
        QSignalSpy verified(code.get(), &RecoveryCodeModel::verified);
        // The spaces are deliberate. With them the entry is eight characters long, yet it is
        // accepted, so they must be dropped before the length is checked.
        QVERIFY(code->verify(QStringLiteral(" 123456 ")));
        // The answer can arrive only when the event loop runs, so the model is sure to be busy
        // until settle().
        QVERIFY(code->busy());
        QVERIFY(code->errorText().isEmpty());
        // A second tap while the first runs does nothing.
        QVERIFY(!code->verify(QStringLiteral("123456")));
        QVERIFY(settle(*code));
        QCOMPARE(code->errorText(), errorText);
        QCOMPARE(verified.count(), 0);
        QVERIFY(!session_->state().authenticated);
        // No virtual time has passed, so 60 shows that a failed verification neither restarts nor
        // shortens the wait.
        QCOMPARE(code->secondsLeft(), 60);
    }

    // One digit short, nothing at all, and one digit too many; six digits are what verify() sends.
    void codesOfOtherLengthsAreNotSent_data() {
        QTest::addColumn<QString>("entered");
        QTest::newRow("five digits") << "12345";
        QTest::newRow("empty") << "";
        QTest::newRow("seven digits") << "1234567";
    }

    void codesOfOtherLengthsAreNotSent() {
        QFETCH(QString, entered);
        auto code = model(argsFor(QStringLiteral("ana@example.com"), QStringLiteral("req-1"), 60));
        QVERIFY(!code->verify(entered));
        QVERIFY(!code->busy());
        // The return value alone would not show that nothing went out, so the backend is asked
        // what it received on that path.
        const QJsonValue requests = require(
            runTask(backend_->get(QStringLiteral("/test/requests?path=/api/recovery/verify"))));
        QCOMPARE(requests.toArray().size(), 0);
    }

    // The whole round against the backend's real rules: the first resend is refused for now
    // and restarts the wait with the backend's figure; once the backend's wait has passed a
    // new code comes, replacing the first, and only that code signs in.
    void resendNamesTheNewRequest() {
        // Follows one address through a refused resend, an accepted one, a try with the old code
        // and a sign-in with the new one. The steps build on each other and cannot be reordered.
        const QString email = QStringLiteral("ana@example.com");
        const QString number = accountWithEmail(email);
        const OtpStart first = require(runTask(session_->recoveryStart(email)));
        // Has to be read now: after the resend the same lookup returns the second code.
        const QString firstCode = mailedCode(email);
        auto code = model(RecoveryCodeArgs{email, first});
        QSignalSpy resent(code.get(), &RecoveryCodeModel::resent);
        QSignalSpy verified(code.get(), &RecoveryCodeModel::verified);
        QCOMPARE(code->requestId(), first.requestId);
        QCOMPARE(code->secondsLeft(), first.resendAfterSec);
        // While the wait runs, resend() returns false and starts no request.
        QVERIFY(!code->resend());

        // The app's wait has run out, but the backend's own clock has not moved.
        clock_->advance(std::chrono::seconds(first.resendAfterSec));
        QVERIFY(code->canResend());
        QVERIFY(code->resend());
        // The wait is at zero here, so it is the running request that bars a further resend.
        QVERIFY(!code->canResend());
        QVERIFY(settle(*code));
        // A refusal sends no resent signal and keeps the old request id, so the code already
        // mailed remains the one to enter.
        QCOMPARE(resent.count(), 0);
        QCOMPARE(code->requestId(), first.requestId);
        // A range and not a fixed number, because the backend counts in its own time: if a second
        // has gone by since the first request, its figure is 59 and not 60.
        QVERIFY2(code->secondsLeft() > 0 && code->secondsLeft() <= first.resendAfterSec,
                 qPrintable(QString::number(code->secondsLeft())));
        // The number in the text is compared with the countdown's own, so the two must agree
        // whatever the backend answered.
        QCOMPARE(
            code->errorText(),
            QStringLiteral("Wait %1s before requesting another code.").arg(code->secondsLeft()));
        QVERIFY(!code->canResend());

        // One second more than the 60 second wait, which takes the backend past its limit.
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/clock"),
                                       QJsonObject{{QStringLiteral("advanceSec"), 61}}))
                    .succeeded());
        // The backend's clock does not move the model's, so the restarted wait has to be run out
        // here as well, or resend() would return false.
        clock_->advance(std::chrono::seconds(code->secondsLeft()));
        QVERIFY(code->resend());
        QVERIFY(settle(*code));
        QCOMPARE(resent.count(), 1);
        QVERIFY(code->errorText().isEmpty());
        // The model has taken over the new request's id; a verification under the old one would be
        // checked against the replaced code.
        QVERIFY(code->requestId() != first.requestId);
        QCOMPARE(code->secondsLeft(), 60);
        const QString secondCode = mailedCode(email);

        // Verification names the newest request, so the first code no longer signs in.
        if (firstCode != secondCode) {
            // Skipped when both mails happen to carry the same digits, since the "old" code would
            // then sign in.
            QVERIFY(code->verify(firstCode));
            QVERIFY(settle(*code));
            // One wrong try leaves four, and the request stays open, so the right code can still
            // follow below.
            QCOMPARE(code->errorText(), QStringLiteral("Wrong code. 4 attempts left."));
            QCOMPARE(verified.count(), 0);
        }
        QVERIFY(code->verify(secondCode));
        QVERIFY(settle(*code));
        QCOMPARE(verified.count(), 1);
        // The signal carries the account number as its first argument; it must be that of the
        // account made at the start.
        QCOMPARE(verified.first().first().toString(), number);
        QVERIFY(session_->state().authenticated);
        QCOMPARE(session_->state().accountNumber, std::optional(number));
    }

    // The code is right, but the sign-in with the number it gave back fails: whatever the
    // sign-in's own reason, the code screen shows the generic text, never a sign-in's wait.
    void failedSignInAfterTheCode_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("errorText");
        // Carries a wait of 30 seconds, which must not turn up in the text: the expected string is
        // the same as for the other reasons.
        const QJsonObject throttled{{QStringLiteral("message"), QStringLiteral("throttled")},
                                    {QStringLiteral("retryAfterSec"), 30}};
        const QJsonObject refused{{QStringLiteral("message"), QStringLiteral("invalid_account")}};
        const QJsonObject broken{{QStringLiteral("message"), QStringLiteral("internal")}};
        QTest::newRow("en, throttled")
            << "en" << 429 << throttled << "Something went wrong. Please try again.";
        QTest::newRow("en, number refused")
            << "en" << 400 << refused << "Something went wrong. Please try again.";
        QTest::newRow("en, server error")
            << "en" << 500 << broken << "Something went wrong. Please try again.";
        QTest::newRow("es, throttled")
            << "es" << 429 << throttled << QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
    }

    void failedSignInAfterTheCode() {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, errorText);
        const QString email = QStringLiteral("ana@example.com");
        // The returned number is not needed, but the account must exist for the real code to be
        // accepted.
        accountWithEmail(email);
        const OtpStart otp = require(runTask(session_->recoveryStart(email)));
        // Aimed at the sign-in path, so the verification before it still gets the backend's real
        // answer.
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/next"),
                                   forcedAnswer(QStringLiteral("/api/auth/account"), status, body)))
                .succeeded());
        auto code = model(RecoveryCodeArgs{email, otp}, language);
        QSignalSpy verified(code.get(), &RecoveryCodeModel::verified);
        QVERIFY(code->verify(mailedCode(email)));
        // One wait covers both requests: the model stays busy from the code check until the
        // sign-in has failed too.
        QVERIFY(settle(*code));
        QCOMPARE(code->errorText(), errorText);
        QCOMPARE(verified.count(), 0);
        QVERIFY(!session_->state().authenticated);
        // The code itself was accepted: the backend was asked to sign in with its number.
        const QJsonValue signIns = require(
            runTask(backend_->get(QStringLiteral("/test/requests?path=/api/auth/account"))));
        // Exactly one, so the helper's account creation does not count on this path and the failed
        // sign-in was not tried again.
        QCOMPARE(signIns.toArray().size(), 1);
    }

    // A refusal other than a wait leaves the countdown alone.
    void failedResendKeepsTheWait() {
        // A 503 without a waiting time, unlike the refusal in resendNamesTheNewRequest(), which
        // brings a new figure.
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/next"),
                                       forcedAnswer(QStringLiteral("/api/recovery/email"), 503,
                                                    QJsonObject{{QStringLiteral("message"),
                                                                 QStringLiteral("unavailable")}})))
                    .succeeded());
        auto code = model(argsFor(QStringLiteral("ana@example.com"), QStringLiteral("req-1"), 3));
        clock_->advance(3s);
        QVERIFY(code->resend());
        QVERIFY(settle(*code));
        QCOMPARE(code->errorText(), QStringLiteral("Something went wrong. Please try again."));
        // Had the failure restarted the wait, this would be 3 again; at 0 the user can try again
        // at once.
        QCOMPARE(code->secondsLeft(), 0);
        QCOMPARE(code->requestId(), QStringLiteral("req-1"));
        QVERIFY(code->canResend());
    }

    // A screen left while its code is checked: the sign-in still completes in the session,
    // and the model, gone, neither reports nor counts on.
    void goneScreenNeitherReportsNorCounts() {
        const QString email = QStringLiteral("bo@example.com");
        const QString number = accountWithEmail(email);
        const OtpStart otp = require(runTask(session_->recoveryStart(email)));
        // Holds the answer back for 300 ms, so that the model is destroyed while the request is
        // still under way. The entry has no body, and the test expects the real sign-in to follow.
        QVERIFY(
            runTask(backend_->post(QStringLiteral("/test/next"),
                                   QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                               {QStringLiteral("path"),
                                                QStringLiteral("/api/recovery/verify")},
                                               {QStringLiteral("status"), 0},
                                               {QStringLiteral("delayMs"), 300}}))
                .succeeded());
        auto code = model(RecoveryCodeArgs{email, otp});
        int reports = 0;
        // Receiver for the connection that outlives the model, so a report sent after the model's
        // end would still be counted.
        QObject witness;
        connect(code.get(), &RecoveryCodeModel::verified, &witness, [&reports] { ++reports; });
        QVERIFY(code->verify(mailedCode(email)));
        // Destroys the model with its request open. What goes on from here must not touch it any
        // more.
        code.reset();
        // Twice the usual wait. The countdown's timer fires, finds the model gone and does not arm
        // another, which the last check confirms.
        clock_->advance(120s);
        // Waits in real time for the delayed answer. The session has to finish the sign-in by
        // itself, since nothing else is left to do it.
        QTRY_VERIFY_WITH_TIMEOUT(session_->state().authenticated, 15000);
        QCOMPARE(session_->state().accountNumber, std::optional(number));
        QCOMPARE(reports, 0);
        QCOMPARE(clock_->pendingTimers(), 0);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RecoveryCodeModelTest)
#include "tst_recovery_code_model.moc"
