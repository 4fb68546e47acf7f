// The link e-mail screen's logic against the stand-in backend, with its resend countdown on
// a virtual clock: the address check, the two steps, the countdown, the wrong-code texts, a
// throttled resend, and the success that outlives the screen.

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "api/bff_client.h"
#include "components/snack_bar_messages.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "screens/link_email_model.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"
#include "support/devbackend_process.h"
#include "support/fake_vpn_engine.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"
#include "support/virtual_clock.h"

using namespace std::chrono_literals;

class LinkEmailTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DevbackendProcess> backend_;
    std::unique_ptr<MemorySecureStore> store_;
    std::unique_ptr<BffClient> client_;
    std::unique_ptr<FakeVpnEngine> engine_;
    std::unique_ptr<VpnNotifier> vpn_;
    std::unique_ptr<SessionNotifier> session_;
    // Not rebuilt between tests, so time moved by one test stays moved for the next. Tests
    // therefore advance it by an amount and never compare absolute times.
    VirtualClock clock_;
    SnackBarMessages snackBar_;
    AppLocalizationsEn english_;
    AppLocalizationsEs spanish_;

    // Dereferences session_, so it can be called only after init() has built one. The texts go in
    // by address and are members of this class, which keeps them alive longer than a model made
    // here.
    std::unique_ptr<LinkEmailModel> model(AppLocalizations& texts) {
        auto made = std::make_unique<LinkEmailModel>();
        made->setDependencies(clock_, *session_, snackBar_);
        made->setTexts(&texts);
        return made;
    }

    // Asks the backend which requests reached the path and counts them. A failed query gives -1,
    // so it cannot pass for "nothing was sent", which is 0.
    int codeRequests() {
        const auto reply =
            runTask(backend_->get(QStringLiteral("/test/requests?path=/api/account/email")));
        return reply.succeeded() ? int(reply.value->toArray().size()) : -1;
    }

    // Stands in for reading the mailbox. The address is appended to the query unescaped, so use
    // one without characters such as "+" or "&". A failed query or a reply without a code gives an
    // empty string.
    QString mailedCode(const QString& email) {
        const auto reply = runTask(backend_->get(QStringLiteral("/test/otp?email=") + email));
        return reply.succeeded() ? reply.value->toObject().value(QStringLiteral("code")).toString()
                                 : QString();
    }

private slots:
    void initTestCase() {
        backend_ = std::make_unique<DevbackendProcess>();
        QVERIFY2(backend_->baseUrl().isValid(), qPrintable(backend_->startError()));
    }

    void init() {
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/reset"), QJsonObject{})).succeeded());
        store_ = std::make_unique<MemorySecureStore>();
        {
            // This client lives only for this block: it creates the account, and what it leaves in
            // store_ is all that client_ below has to sign in with.
            BffClient setup(*store_, backend_->baseUrl());
            QVERIFY(runTask(setup.loadToken()).succeeded());
            QVERIFY(runTask(setup.createAccount()).succeeded());
        }
        client_ = std::make_unique<BffClient>(*store_, backend_->baseUrl());
        engine_ = std::make_unique<FakeVpnEngine>();
        vpn_ = std::make_unique<VpnNotifier>(*engine_, *client_, *store_);
        // The notifier gets a function that dereferences vpn_ when called, so vpn_ has to exist
        // for as long as session_ may call it.
        session_ =
            std::make_unique<SessionNotifier>(*client_, [this]() -> VpnNotifier& { return *vpn_; });
        // Waits for the session's start to finish; reading the state earlier could catch it before
        // the account is known.
        QVERIFY(runTask(session_->settled()).succeeded());
        QVERIFY(session_->state().authenticated);
    }

    void cleanup() {
        // Users go before what they use: session_ refers to client_ and vpn_, and vpn_ was built
        // on engine_, client_ and store_.
        session_.reset();
        vpn_.reset();
        engine_.reset();
        client_.reset();
        store_.reset();
    }

    void refusedAddressesSendNothing_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("no @") << "someone.example.org";
        QTest::newRow("two @") << "some@one@example.org";
        QTest::newRow("white space inside") << "some one@example.org";
        QTest::newRow("no dot after the @") << "someone@example";
        QTest::newRow("nothing before the @") << "@example.org";
        // White space is any Unicode space, as on the recovery screen.
        QTest::newRow("a no-break space inside") << QStringLiteral("some\u00A0one@example.org");
        QTest::newRow("an em space inside") << QStringLiteral("someone@exam\u2003ple.org");
        QTest::newRow("an ideographic space in the domain")
            << QStringLiteral("someone@example.\u3000org");
    }

    void refusedAddressesSendNothing() {
        QFETCH(QString, address);
        const auto link = model(english_);
        link->sendCode(address);
        QCOMPARE(link->errorText(), QStringLiteral("Invalid email"));
        // A refusal is decided inside sendCode() itself, so the state is checked at once, without
        // waiting on the event loop.
        QVERIFY(!link->busy());
        QVERIFY(!link->codeStep());
        // Counted at the backend, so a request sent in spite of the error text would show up here.
        QCOMPARE(codeRequests(), 0);
    }

    void sendThenVerify() {
        const auto link = model(english_);
        QSignalSpy linked(link.get(), &LinkEmailModel::linked);
        QCOMPARE(link->introText(),
                 QStringLiteral("If you lose your number, this email can give it back. We store "
                                "only a fingerprint of the address, never the address itself."));
        // Trimmed before the check.
        link->sendCode(QStringLiteral("  someone@example.org "));
        // busy() must already be true when sendCode() returns; the reply can only be handled once
        // QTRY_VERIFY runs the event loop.
        QVERIFY(link->busy());
        QTRY_VERIFY(!link->busy());
        QVERIFY2(link->codeStep(), qPrintable(link->errorText()));
        QCOMPARE(link->introText(),
                 QStringLiteral("We sent a 6-digit code to someone@example.org."));
        QCOMPARE(link->countdown(), 60);
        QCOMPARE(link->resendLabel(), QStringLiteral("Resend in 60s"));
        QVERIFY(!link->resendEnabled());
        QVERIFY(!link->verifyEnabled());
        // 60 - 59 leaves 1, which still blocks a resend; the next second brings it to 0 and the
        // label changes along with the button.
        clock_.advance(59s);
        QCOMPARE(link->resendLabel(), QStringLiteral("Resend in 1s"));
        clock_.advance(1s);
        QCOMPARE(link->resendLabel(), QStringLiteral("Resend code"));
        QVERIFY(link->resendEnabled());

        const QString code = mailedCode(QStringLiteral("someone@example.org"));
        QCOMPARE(code.size(), 6);
        link->setCode(code.left(5));
        QVERIFY(!link->verifyEnabled());
        // Called although the button is disabled: verify() has to refuse five digits by itself,
        // and busy() staying false shows that no request began.
        link->verify();
        QVERIFY(!link->busy());

        // A wrong code, then the mailed one.
        link->setCode(code == QLatin1String("000000") ? QStringLiteral("111111")
                                                      : QStringLiteral("000000"));
        link->verify();
        QTRY_VERIFY(!link->busy());
        QCOMPARE(link->errorText(), QStringLiteral("Wrong code. 4 attempts left."));
        // The wrong attempt leaves the code step usable, so the right code goes through without
        // asking for a new one.
        link->setCode(code);
        link->verify();
        // The message and the session are checked without a further wait, so both have to be up to
        // date by the time linked() is seen.
        QTRY_COMPARE(linked.count(), 1);
        QCOMPARE(snackBar_.lastMessage(), QStringLiteral("Recovery email linked"));
        QVERIFY(session_->state().me && session_->state().me->hasRecoveryEmail);
    }

    void aThrottledResendStartsTheCountdown() {
        const auto link = model(spanish_);
        link->sendCode(QStringLiteral("alguien@example.org"));
        QTRY_VERIFY(link->codeStep());
        clock_.advance(60s);
        QVERIFY(link->resendEnabled());
        // Prepares the answer to the next POST on this path. It has to come after the first send,
        // which would otherwise receive the 429 itself.
        QVERIFY(
            runTask(backend_->post(
                        QStringLiteral("/test/next"),
                        QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                    {QStringLiteral("path"), QStringLiteral("/api/account/email")},
                                    {QStringLiteral("status"), 429},
                                    {QStringLiteral("body"),
                                     QJsonObject{{QStringLiteral("message"),
                                                  QStringLiteral("otp_throttled")},
                                                 {QStringLiteral("retryAfterSec"), 30}}}}))
                .succeeded());
        const QString requestBefore = link->requestId();
        // With true the call is a resend, and the empty address stands for the one already given
        // in the first step.
        link->sendCode({}, true);
        QTRY_VERIFY(!link->busy());
        QCOMPARE(link->errorText(), QStringLiteral("Espera 30 s antes de pedir otro código."));
        // The new countdown takes the 30 from the reply's retryAfterSec instead of the usual 60.
        QCOMPARE(link->countdown(), 30);
        QCOMPARE(link->resendLabel(), QStringLiteral("Reenviar en 30 s"));
        // The refused resend issued no new code, so the id of the first request has to survive for
        // the code already mailed.
        QCOMPARE(link->requestId(), requestBefore);
        QVERIFY(link->codeStep());
    }

    void aThrottledFirstSendStartsNoCountdown() {
        QVERIFY(
            runTask(backend_->post(
                        QStringLiteral("/test/next"),
                        QJsonObject{{QStringLiteral("method"), QStringLiteral("POST")},
                                    {QStringLiteral("path"), QStringLiteral("/api/account/email")},
                                    {QStringLiteral("status"), 429},
                                    {QStringLiteral("body"),
                                     QJsonObject{{QStringLiteral("message"),
                                                  QStringLiteral("otp_throttled")},
                                                 {QStringLiteral("retryAfterSec"), 45}}}}))
                .succeeded());
        const auto link = model(english_);
        link->sendCode(QStringLiteral("someone@example.org"));
        QTRY_VERIFY(!link->busy());
        QCOMPARE(link->errorText(), QStringLiteral("Wait 45s before requesting another code."));
        QVERIFY(!link->codeStep());
        // The 45 seconds appear only in the error text: the screen stays on the address step,
        // where no resend is offered.
        QCOMPARE(link->countdown(), 0);
    }

    void aResendReplacesThePendingRequest() {
        const auto link = model(english_);
        link->sendCode(QStringLiteral("someone@example.org"));
        QTRY_VERIFY(link->codeStep());
        const QString first = link->requestId();
        // The model's countdown and the backend's own wait run on separate clocks, so each has to
        // be moved on.
        clock_.advance(60s);
        // The backend's own wait between two codes runs out too.
        QVERIFY(runTask(backend_->post(QStringLiteral("/test/clock"),
                                       QJsonObject{{QStringLiteral("advanceSec"), 61}}))
                    .succeeded());
        link->sendCode({}, true);
        QTRY_VERIFY(!link->busy());
        // Checked apart from the comparison below, because an id that was merely cleared would
        // also differ from the first.
        QVERIFY(!link->requestId().isEmpty());
        QVERIFY(link->requestId() != first);
        // Read only after the resend, so this is the code that belongs to the second request.
        link->setCode(mailedCode(QStringLiteral("someone@example.org")));
        link->verify();
        QTRY_VERIFY(!link->busy());
        QVERIFY2(link->errorText().isEmpty(), qPrintable(link->errorText()));
    }

    void aVerificationThatEndsAfterTheScreenIsGoneStillLinks() {
        auto link = model(english_);
        link->sendCode(QStringLiteral("someone@example.org"));
        QTRY_VERIFY(link->codeStep());
        link->setCode(mailedCode(QStringLiteral("someone@example.org")));
        link->verify();
        // Nothing has run the event loop since verify(), so the model is destroyed while its
        // request is still under way.
        link.reset();
        QTRY_COMPARE(snackBar_.lastMessage(), QStringLiteral("Recovery email linked"));
        // The session is new for this test, so the flag can only come from this verification,
        // finished without the model.
        QTRY_VERIFY(session_->state().me && session_->state().me->hasRecoveryEmail);
    }
};

// Replies and the QTRY waits need an event loop, which this main provides without a GUI.
QTEST_GUILESS_MAIN(LinkEmailTest)
#include "tst_link_email.moc"
