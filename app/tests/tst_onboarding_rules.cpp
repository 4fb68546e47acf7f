// The onboarding screens' rules, case by case and in both languages: which addresses the
// recovery screen sends, when a number or a code may be sent, what the resend button says
// while the wait runs, and what the reveal screen shows of the session.

#include <QTest>
#include <memory>

#include "api/account_models.h"
#include "core/email_pattern.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "router/recovery_code_args.h"
#include "screens/number_login_form.h"
#include "screens/number_reveal_model.h"
#include "screens/recovery_code_rules.h"
#include "screens/recovery_email_form.h"

namespace {

// Calls the rules behind the onboarding screens directly, with no backend and no waiting: each
// takes plain values, such as the text of a field, the seconds left or whether a request runs, and
// returns what the screen shows or allows. Nearly every rule has a table of rows and a short test
// that runs them, so a new case is usually one more row. Tests that compare wording choose their
// texts by a language column, where "es" gives Spanish and anything else English.
std::unique_ptr<AppLocalizations> textsFor(const QString& language) {
    if (language == QLatin1String("es")) {
        return std::make_unique<AppLocalizationsEs>();
    }
    return std::make_unique<AppLocalizationsEn>();
}

}  // namespace

// Has no members and no setup: forms, texts and sessions are made inside each test, so no row can
// influence another.
class OnboardingRulesTest : public QObject {
    Q_OBJECT

private slots:
    // These rows pin the bare pattern, which judges the text exactly as given. Trimming belongs to
    // the form and is covered by the addressError rows.
    void emailPattern_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain") << "ana@example.com" << true;
        QTest::newRow("dots, plus and subdomains") << "ana.b+vpn@mail.example.co.uk" << true;
        // The shortest address accepted: one character before the at sign, one between it and the
        // dot, and one after the dot.
        QTest::newRow("one character each") << "a@b.c" << true;
        QTest::newRow("letters beyond ASCII") << QStringLiteral("josé@correo.españa") << true;
        QTest::newRow("upper case") << "ANA@EXAMPLE.COM" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no at sign") << "ana.example.com" << false;
        QTest::newRow("nothing before the at sign") << "@example.com" << false;
        QTest::newRow("two at signs in a row") << "ana@@example.com" << false;
        // Without this row a pattern could take "ex@ample" for a domain, since a dot does follow
        // later on.
        QTest::newRow("a second at sign in the domain") << "ana@ex@ample.com" << false;
        QTest::newRow("no dot after the at sign") << "ana@localhost" << false;
        QTest::newRow("nothing after the last dot") << "ana@example." << false;
        // A dot right after the at sign is not enough; at least one character has to stand between
        // them.
        QTest::newRow("nothing between at sign and dot") << "ana@.com" << false;
        QTest::newRow("a space inside") << "ana maria@example.com" << false;
        QTest::newRow("a tab inside") << "ana@exam\tple.com" << false;
        QTest::newRow("a no-break space inside")
            << QStringLiteral("ana\u00A0maria@example.com") << false;
        QTest::newRow("an em space inside") << QStringLiteral("ana@exam\u2003ple.com") << false;
        QTest::newRow("a line separator inside")
            << QStringLiteral("ana@example\u2028.com") << false;
        QTest::newRow("leading space (not trimmed here)") << " ana@example.com" << false;
        // "$" alone would let a final line break through.
        QTest::newRow("a line break at the end") << "ana@example.com\n" << false;
        // The whole text has to be a single address. A pattern that matched line by line would
        // accept this one, as each line is valid by itself.
        QTest::newRow("two addresses on two lines") << "ana@example.com\nbob@example.com" << false;
    }

    void emailPattern() {
        QFETCH(QString, address);
        QFETCH(bool, matches);
        QCOMPARE(matchesEmailPattern(address), matches);
    }

    void addressError_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("field");
        // An empty error means that the address is accepted. The column after it holds what
        // address() returns, which is filled in for refused input too.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sent");
        QTest::newRow("English, valid") << "en"
                                        << "ana@example.com"
                                        << ""
                                        << "ana@example.com";
        // The pattern alone refuses a final line break, so this row passes only if the form trims
        // before it checks.
        QTest::newRow("English, valid after trimming") << "en"
                                                       << "  ana@example.com \n"
                                                       << ""
                                                       << "ana@example.com";
        QTest::newRow("English, invalid") << "en"
                                          << "ana@example"
                                          << "Invalid email"
                                          << "ana@example";
        // Trimming leaves nothing, and nothing is an invalid address, so the field reports an
        // error instead of staying silent.
        QTest::newRow("English, only spaces") << "en"
                                              << "   "
                                              << "Invalid email"
                                              << "";
        QTest::newRow("Spanish, valid") << "es"
                                        << " ana@ejemplo.es"
                                        << ""
                                        << "ana@ejemplo.es";
        QTest::newRow("Spanish, invalid")
            << "es"
            << "ana ejemplo.es" << QStringLiteral("Correo no válido") << "ana ejemplo.es";
    }

    void addressError() {
        QFETCH(QString, language);
        QFETCH(QString, field);
        QFETCH(QString, error);
        QFETCH(QString, sent);
        const auto texts = textsFor(language);
        RecoveryEmailForm form;
        // The texts are passed as a plain pointer; the unique_ptr above keeps owning them until
        // the test ends.
        QCOMPARE(form.addressError(field, texts.get()), error);
        // address() only trims and does not judge, so a refused "ana@example" comes back
        // unchanged. Callers have to look at addressError() before sending.
        QCOMPARE(form.address(field), sent);
    }

    void codeArgsCarryTheTrimmedAddressAndTheReply() {
        RecoveryEmailForm form;
        OtpStart otp;
        otp.requestId = QStringLiteral("req-7");
        otp.resendAfterSec = 45;
        // The reply travels inside a QVariant, so its type is known only at run time and
        // codeArgs() has to check it.
        const QVariant args =
            form.codeArgs(QStringLiteral(" ana@example.com "), QVariant::fromValue(otp));
        // Checked before the value is taken out, because value() gives a default object when the
        // type does not fit, and that would hide the real mistake.
        QCOMPARE(args.metaType(), QMetaType::fromType<RecoveryCodeArgs>());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(args.value<RecoveryCodeArgs>(),
                 (RecoveryCodeArgs{QStringLiteral("ana@example.com"), otp}));
        // Anything but the backend's reply gives no arguments, so the router sends the code
        // screen back to the e-mail screen.
        QVERIFY(!form.codeArgs(QStringLiteral("ana@example.com"), QVariant(42)).isValid());
    }

    void numberLogin_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("busy");
        // What remains of the field once the spaces are removed. It does not depend on busy, which
        // only affects canSubmit.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("canSubmit");
        QTest::newRow("empty") << "" << false << "" << false;
        // One digit short of the 16 that are needed, although the field with its spaces is 18
        // characters long: the digits are counted, not the field.
        QTest::newRow("15 digits") << "1234 5678 9012 345" << false << "123456789012345" << false;
        QTest::newRow("16 digits") << "1234 5678 9012 3456" << false << "1234567890123456" << true;
        QTest::newRow("16 digits without spaces")
            << "1234567890123456" << false << "1234567890123456" << true;
        // The same number as two rows above, refused only because a sign-in is already running, so
        // a second press cannot start another.
        QTest::newRow("16 digits while signing in")
            << "1234 5678 9012 3456" << true << "1234567890123456" << false;
        // Too long is refused, not cut: all 17 digits are kept and the button stays off, so a
        // typing slip is not sent as somebody else's number.
        QTest::newRow("17 characters")
            << "1234 5678 9012 34567" << false << "12345678901234567" << false;
    }

    void numberLogin() {
        QFETCH(QString, field);
        QFETCH(bool, busy);
        QFETCH(QString, digits);
        QFETCH(bool, canSubmit);
        NumberLoginForm form;
        QCOMPARE(form.digits(field), digits);
        QCOMPARE(form.canSubmit(field, busy), canSubmit);
    }

    void resendLabel_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("label");
        // Has to change in the same row as the label: while the text counts down the button is
        // off, and at 0 both switch.
        QTest::addColumn<bool>("canResend");
        QTest::newRow("English, a minute") << "en" << 60 << "Resend in 60s" << false;
        QTest::newRow("English, one second") << "en" << 1 << "Resend in 1s" << false;
        QTest::newRow("English, run out") << "en" << 0 << "Resend code" << true;
        // Anything at or below zero counts as run out, so a countdown that overshoots never shows
        // "Resend in -1s" or leaves the button blocked.
        QTest::newRow("English, below zero") << "en" << -1 << "Resend code" << true;
        QTest::newRow("Spanish, a minute") << "es" << 60 << "Reenviar en 60 s" << false;
        QTest::newRow("Spanish, one second") << "es" << 1 << "Reenviar en 1 s" << false;
        QTest::newRow("Spanish, run out") << "es" << 0 << QStringLiteral("Reenviar código") << true;
        QTest::newRow("Spanish, below zero")
            << "es" << -3 << QStringLiteral("Reenviar código") << true;
    }

    void resendLabel() {
        QFETCH(QString, language);
        QFETCH(int, secondsLeft);
        QFETCH(QString, label);
        QFETCH(bool, canResend);
        const auto texts = textsFor(language);
        QCOMPARE(RecoveryCodeRules::resendLabel(secondsLeft, *texts), label);
        // The second argument says whether a request is running; with false, the seconds alone
        // decide.
        QCOMPARE(RecoveryCodeRules::canResend(secondsLeft, false), canResend);
        // Never while a request runs.
        QCOMPARE(RecoveryCodeRules::canResend(secondsLeft, true), false);
    }

    void canVerify_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("canVerify");
        QTest::newRow("six digits") << "123456" << false << true;
        // Spaces around the code are dropped before counting: the field holds 8 characters, of
        // which 6 count.
        QTest::newRow("six digits with spaces around") << " 123456 " << false << true;
        QTest::newRow("five digits") << "12345" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // Exactly six are needed, so a seventh digit turns the button off again and is not
        // ignored.
        QTest::newRow("seven digits") << "1234567" << false << false;
        QTest::newRow("six digits while verifying") << "123456" << true << false;
    }

    void canVerify() {
        QFETCH(QString, code);
        QFETCH(bool, busy);
        QFETCH(bool, canVerify);
        // The class name is needed here: QFETCH has declared a local bool called canVerify, which
        // hides the test's own name as well.
        QCOMPARE(RecoveryCodeRules::canVerify(code, busy), canVerify);
    }

    void codeSentIf_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        // The sentence names the address but leaves open whether an account has it, so both
        // translations must keep the "if".
        QTest::newRow("English")
            << "en"
            << "If ana@example.com is linked to an account, we sent it a 6-digit code.";
        QTest::newRow("Spanish") << "es"
                                 << QStringLiteral(
                                        "Si ana@example.com está vinculado a una "
                                        "cuenta, le enviamos un código de 6 dígitos.");
    }

    void codeSentIf() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        // The text set is a temporary that lives until the end of the statement, long enough
        // because the sentence is returned as a string of its own.
        QCOMPARE(textsFor(language)->codeSentIf(QStringLiteral("ana@example.com")), text);
    }

    void revealContent_data() {
        QTest::addColumn<bool>("authenticated");
        // Tells a session without any number from one that stores an empty number; the number
        // column alone could not show the difference.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("hasNumber");
        QTest::addColumn<QString>("grouped");
        // The 16 digits are shown in groups of four, so 1234567890123456 reads "1234 5678 9012
        // 3456".
        QTest::newRow("a new account")
            << true << true << "1234567890123456" << true << "1234 5678 9012 3456";
        QTest::newRow("signed in without a stored number") << true << false << "" << false << "";
        // An empty stored number counts as none, so the screen does not offer a blank to copy
        // down.
        QTest::newRow("an empty stored number") << true << true << "" << false << "";
        QTest::newRow("signed out") << false << false << "" << false << "";
    }

    void revealContent() {
        QFETCH(bool, authenticated);
        QFETCH(bool, stored);
        QFETCH(QString, number);
        QFETCH(bool, hasNumber);
        QFETCH(QString, grouped);
        // Starts from the signed-out state and changes only what the row names, so the other
        // fields keep their ordinary values.
        SessionState session = SessionState::signedOut();
        session.authenticated = authenticated;
        // Without a stored number the field is left untouched, not set to the row's empty text,
        // which would be the case of the row after it.
        if (stored) {
            session.accountNumber = number;
        }
        const NumberRevealContent content = NumberRevealContent::of(session);
        QCOMPARE(content.hasNumber, hasNumber);
        QCOMPARE(content.groupedNumber, grouped);
        // The plain number is kept without the grouping spaces, and is empty whenever hasNumber is
        // false.
        QCOMPARE(content.number, hasNumber ? number : QString());
    }
};

// These rules need neither a window nor a QML engine, so the main without a GUI is enough and runs
// on machines without a display.
QTEST_GUILESS_MAIN(OnboardingRulesTest)
#include "tst_onboarding_rules.moc"
