// The one mapping from a failed account operation to the text a screen shows, in both
// languages: each failure type with its value, the context's generic text, and the plural
// forms of the attempts left.

#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/failure_message.h"

namespace {

using Failure = std::function<std::exception_ptr()>;

// Packs an exception type and its constructor arguments into a factory that a table row can hold.
// For example, failure<ThrottledException>(15) gives a Failure that makes a ThrottledException(15)
// each time it is called.
template <typename Exception, typename... Args>
Failure failure(Args... args) {
    // The capture has to be by copy: the table is filled first and the factory is called later,
    // from textOfEachFailure(), when args no longer exists.
    return [=] { return std::make_exception_ptr(Exception(args...)); };
}

}  // namespace

// Test table columns store their values through Qt's meta-type system. The macro specializes a Qt
// template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(FailureContext)

class FailureMessageTest : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs this with textOfEachFailure() by the _data suffix and runs that test once for
    // each row added here. A row streams its values in the order of the columns: failure, context,
    // English, Spanish.
    void textOfEachFailure_data() {
        // The column names are the keys that QFETCH looks up, so they must match the variable
        // names in textOfEachFailure().
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<FailureContext>("context");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        const auto general = FailureContext::general;

        // The English wait has no space before "s"; the Spanish one has.
        QTest::newRow("throttled")
            << failure<ThrottledException>(15) << general << u"Wait 15s and try again."_qs
            << u"Espera 15 s e inténtalo de nuevo."_qs;
        // Also a wait in seconds, but the exception type picks the sentence: 30 appears in the
        // text about requesting a code, not in the general one above.
        QTest::newRow("code asked for too soon") << failure<OtpThrottledException>(30) << general
                                                 << u"Wait 30s before requesting another code."_qs
                                                 << u"Espera 30 s antes de pedir otro código."_qs;
        QTest::newRow("account number refused")
            << failure<InvalidAccountNumberException>() << general << u"Invalid account number"_qs
            << u"Número de cuenta no válido"_qs;
        // At zero the count is dropped and the text suggests a new code instead of saying "0
        // attempts left".
        QTest::newRow("wrong code, none left")
            << failure<OtpInvalidCodeException>(0) << general
            << u"Wrong code. Request a new one if the problem persists."_qs
            << u"Código incorrecto. Pide uno nuevo si el problema sigue."_qs;
        // A negative count is treated as zero, so -2 never reaches the screen.
        QTest::newRow("wrong code, below none")
            << failure<OtpInvalidCodeException>(-2) << general
            << u"Wrong code. Request a new one if the problem persists."_qs
            << u"Código incorrecto. Pide uno nuevo si el problema sigue."_qs;
        // The singular form. In Spanish the verb changes along with the noun: "queda 1 intento"
        // against "quedan 2 intentos".
        QTest::newRow("wrong code, one left")
            << failure<OtpInvalidCodeException>(1) << general << u"Wrong code. 1 attempt left."_qs
            << u"Código incorrecto. Te queda 1 intento."_qs;
        QTest::newRow("wrong code, two left")
            << failure<OtpInvalidCodeException>(2) << general << u"Wrong code. 2 attempts left."_qs
            << u"Código incorrecto. Te quedan 2 intentos."_qs;
        // The singular depends on the count being exactly 1, not on its last digit, so 21 takes
        // the plural.
        QTest::newRow("wrong code, 21 left") << failure<OtpInvalidCodeException>(21) << general
                                             << u"Wrong code. 21 attempts left."_qs
                                             << u"Código incorrecto. Te quedan 21 intentos."_qs;
        QTest::newRow("code expired") << failure<OtpExpiredException>() << general
                                      << u"The code expired. Request a new one."_qs
                                      << u"El código expiró. Pide uno nuevo."_qs;
        QTest::newRow("too many attempts") << failure<OtpTooManyAttemptsException>() << general
                                           << u"Too many attempts. Request a new code."_qs
                                           << u"Demasiados intentos. Pide un código nuevo."_qs;
        QTest::newRow("prepaid code refused")
            << failure<RedeemInvalidCodeException>() << general
            << u"Invalid code. Check it was typed correctly."_qs
            << u"Código no válido. Revisa que esté bien escrito."_qs;
        QTest::newRow("prepaid code used")
            << failure<RedeemAlreadyUsedException>() << general
            << u"This code was already redeemed."_qs << u"Este código ya fue canjeado."_qs;
        QTest::newRow("account disabled") << failure<AccountDisabledException>() << general
                                          << u"Your account is disabled. Write to us."_qs
                                          << u"Tu cuenta está deshabilitada. Escríbenos."_qs;
        // This type keeps a text of its own even where the context has a generic one, "Couldn't
        // start the free plan".
        QTest::newRow("free plan unavailable")
            << failure<FreePlanUnavailableException>() << FailureContext::freePlanStart
            << u"The free plan isn't available right now."_qs
            << u"El plan gratis no está disponible por ahora."_qs;
        // The wait text survives the change of context from general to freePlanStart; the action
        // context further down drops it.
        QTest::newRow("throttled free plan")
            << failure<ThrottledException>(20) << FailureContext::freePlanStart
            << u"Wait 20s and try again."_qs << u"Espera 20 s e inténtalo de nuevo."_qs;

        // Everything else gets the generic text of its context, never its own wording.
        QTest::newRow("server error") << failure<BffHttpError>(500, QJsonValue(u"boom"_qs))
                                      << general << u"Something went wrong. Please try again."_qs
                                      << u"Algo salió mal. Inténtalo de nuevo."_qs;
        QTest::newRow("device limit has no text of its own here")
            << failure<DeviceLimitReachedException>() << general
            << u"Something went wrong. Please try again."_qs
            << u"Algo salió mal. Inténtalo de nuevo."_qs;
        // The payload is a plain int, which a handler for std::exception doesn't catch, so the
        // mapping needs a fallback for any type.
        QTest::newRow("not even a std::exception")
            << Failure([] { return std::make_exception_ptr(42); }) << general
            << u"Something went wrong. Please try again."_qs
            << u"Algo salió mal. Inténtalo de nuevo."_qs;
        // The wording "socket closed" must not show, and the generic text is the one for
        // freePlanStart rather than the general one.
        QTest::newRow("free plan, anything else")
            << failure<std::runtime_error>("socket closed") << FailureContext::freePlanStart
            << u"Couldn't start the free plan. Try again."_qs
            << u"No se pudo iniciar el plan gratis. Inténtalo de nuevo."_qs;

        // No reply at all is the network, not the servers: said as such in every context.
        const QString offlineEn =
            u"No connection to the Zemora servers. Check your internet connection."_qs;
        const QString offlineEs =
            u"Sin conexión con los servidores de Zemora. Comprueba tu conexión a internet."_qs;
        // The same failure must give the same text in all three contexts. The pairs deduce their
        // first type as const char*, which lets names of different lengths share one list and
        // suits the %s below.
        for (const auto& [name, context] : {std::pair{"general", FailureContext::general},
                                            std::pair{"free plan", FailureContext::freePlanStart},
                                            std::pair{"action", FailureContext::action}}) {
            // A BffHttpError built from a message alone, with no status code, stands for a request
            // that got no reply.
            QTest::addRow("no reply, %s", name) << failure<BffHttpError>(u"Connection refused"_qs)
                                                << context << offlineEn << offlineEs;
        }
        // A status code means that a server answered, even with an empty body, so 503 gets the
        // generic text and not the offline one.
        QTest::newRow("a reply that failed is not offline")
            << failure<BffHttpError>(503, QJsonValue()) << general
            << u"Something went wrong. Please try again."_qs
            << u"Algo salió mal. Inténtalo de nuevo."_qs;
        // An action's failures have no texts of their own.
        QTest::newRow("action, throttled")
            << failure<ThrottledException>(20) << FailureContext::action
            << u"Something went wrong. Please try again."_qs
            << u"Algo salió mal. Inténtalo de nuevo."_qs;
        QTest::newRow("action, server error")
            << failure<BffHttpError>(500, QJsonValue()) << FailureContext::action
            << u"Something went wrong. Please try again."_qs
            << u"Algo salió mal. Inténtalo de nuevo."_qs;
    }

    // Runs once per row and checks both languages. QCOMPARE returns at the first mismatch, so a
    // wrong English text leaves the Spanish one of that row unchecked.
    void textOfEachFailure() {
        // This local variable hides the failure template above, so failure() below calls the row's
        // factory.
        QFETCH(Failure, failure);
        QFETCH(FailureContext, context);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        // Each call of failure() makes a fresh exception, so the two languages share no exception
        // object.
        QCOMPARE(failureMessage(failure(), AppLocalizationsEn(), context), english);
        QCOMPARE(failureMessage(failure(), AppLocalizationsEs(), context), spanish);
    }
};

// The test only compares strings, so it runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(FailureMessageTest)
#include "tst_failure_message.moc"
