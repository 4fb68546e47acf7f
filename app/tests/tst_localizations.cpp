// The two text sets: reading them as QML does, texts around a value, counted texts by each
// language's plural rules, dates by skeleton, and the lookup of a set by locale.

#include <QMetaProperty>
#include <QTest>
#include <QTimeZone>
#include <memory>

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/locale_support.h"

namespace {

// Checks the English and Spanish text sets by the routes the app can use: fixed texts through the
// Qt property system, texts around a value by method name, and plurals and dates by plain C++
// calls. Most tests take rows of language, input and expected text from their _data function and
// get the set through the same lookup by locale that is tested at the end. Expected texts are
// compared character for character, blanks included. The date rows depend on the time zone that
// main() sets before the application object exists.
std::unique_ptr<AppLocalizations> textsFor(const QString& language) {
    return lookupAppLocalizations(QLocale(language));
}

}  // namespace

// Keeps no state between tests: each one makes the text sets it needs, so they can run alone or in
// another order, as long as main() has set the zone.
class LocalizationsTest : public QObject {
    Q_OBJECT

private slots:
    // QML reads the active set through AppLocalizations, so every fixed text must reach the
    // language's own version through the property system, and a Spanish text equal to its
    // English one is most likely a text left untranslated.
    void everyFixedTextIsTranslated() {
        // Made directly instead of through the lookup, so a broken lookup does not hide a missing
        // text.
        const AppLocalizationsEn english;
        const AppLocalizationsEs spanish;
        // Texts that are the same in both languages on purpose.
        const QStringList sharedOnPurpose{QStringLiteral("appTitle"), QStringLiteral("localeName"),
                                          QStringLiteral("accountNumberHint"),
                                          QStringLiteral("redeemHint")};
        // The properties are taken from the base class and read on objects of the derived ones, so
        // a text that a language fails to supply shows up here. Starting at propertyOffset()
        // leaves out what QObject itself declares, such as objectName.
        const QMetaObject& texts = AppLocalizations::staticMetaObject;
        // Guards the loop below: with no properties declared it would run zero times and the test
        // would pass without checking a single text.
        QVERIFY(texts.propertyCount() - texts.propertyOffset() > 10);
        for (int index = texts.propertyOffset(); index < texts.propertyCount(); ++index) {
            const QMetaProperty property = texts.property(index);
            const QString name = QString::fromLatin1(property.name());
            // A constant property tells QML that the value never changes and needs no notify
            // signal. A change of language therefore has to swap the whole object, not the values
            // inside it.
            QVERIFY2(property.isConstant(), qPrintable(name));
            const QString inEnglish = property.read(&english).toString();
            const QString inSpanish = property.read(&spanish).toString();
            // A failed read gives an invalid QVariant, which turns into an empty string, so this
            // catches unreadable properties as well as blank texts.
            QVERIFY2(!inEnglish.isEmpty() && !inSpanish.isEmpty(), qPrintable(name));
            // A new text that really is the same in both languages has to be added to the list
            // above, or this check fails with its name.
            if (!sharedOnPurpose.contains(name)) {
                QVERIFY2(inEnglish != inSpanish,
                         qPrintable(name + QStringLiteral(": ") + inEnglish));
            }
        }
        QCOMPARE(english.property("appTitle").toString(), QStringLiteral("Zemora VPN"));
        QCOMPARE(spanish.property("appTitle").toString(), QStringLiteral("Zemora VPN"));
    }

    // The lookup test below tells the sets apart by these names, so they are pinned here on
    // objects made without the lookup.
    void localeNames() {
        QCOMPARE(AppLocalizationsEn().localeName(), QStringLiteral("en"));
        QCOMPARE(AppLocalizationsEs().localeName(), QStringLiteral("es"));
    }

    void textsAroundAValue_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("method");
        // A QVariant, because some methods take a number and others a string; the test picks the
        // call by the type found in it.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        QTest::newRow("en version")
            << en << QStringLiteral("updateReady") << QVariant(QStringLiteral("2.1.0"))
            << QStringLiteral("Version 2.1.0 is ready to install.");
        QTest::newRow("es version")
            << es << QStringLiteral("updateReady") << QVariant(QStringLiteral("2.1.0"))
            << QStringLiteral("La versión 2.1.0 está lista para instalar.");
        // An empty value gets no special treatment: the blanks on both sides of it stay, which is
        // why two stand in a row.
        QTest::newRow("en no version") << en << QStringLiteral("updateReady") << QVariant(QString())
                                       << QStringLiteral("Version  is ready to install.");
        QTest::newRow("en percent") << en << QStringLiteral("updateDownloadingPercent")
                                    << QVariant(42) << QStringLiteral("Downloading… 42%");
        QTest::newRow("es percent, blank before the sign")
            << es << QStringLiteral("updateDownloadingPercent") << QVariant(42)
            << QStringLiteral("Descargando… 42 %");
        QTest::newRow("en time left")
            << en << QStringLiteral("updateTimeLeft") << QVariant(QStringLiteral("2 min"))
            << QStringLiteral("2 min left");
        QTest::newRow("es time left")
            << es << QStringLiteral("updateTimeLeft") << QVariant(QStringLiteral("2 min"))
            << QStringLiteral("Faltan 2 min");
        QTest::newRow("en tray tool tip")
            << en << QStringLiteral("trayToolTip") << QVariant(QStringLiteral("Connected"))
            << QStringLiteral("Zemora VPN: Connected");
        QTest::newRow("es tray tool tip")
            << es << QStringLiteral("trayToolTip") << QVariant(QStringLiteral("Conectado"))
            << QStringLiteral("Zemora VPN: Conectado");
        QTest::newRow("en connected notice")
            << en << QStringLiteral("connectedNotice") << QVariant(QStringLiteral("203.0.113.7"))
            << QStringLiteral("Your exit IP is 203.0.113.7.");
        QTest::newRow("es connected notice")
            << es << QStringLiteral("connectedNotice") << QVariant(QStringLiteral("203.0.113.7"))
            << QStringLiteral("Tu IP de salida es 203.0.113.7.");
    }

    // Called by name, the way QML calls them.
    void textsAroundAValue() {
        QFETCH(QString, language);
        QFETCH(QString, method);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);

        const std::unique_ptr<AppLocalizations> texts = textsFor(language);
        QString text;
        bool called = false;
        // invokeMethod() finds a method by its name and argument types and does not turn an int
        // into a QString, so each kind of value needs a call of its own.
        if (value.typeId() == QMetaType::Int) {
            called =
                QMetaObject::invokeMethod(texts.get(), method.toLatin1().constData(),
                                          Q_RETURN_ARG(QString, text), Q_ARG(int, value.toInt()));
        } else {
            called = QMetaObject::invokeMethod(texts.get(), method.toLatin1().constData(),
                                               Q_RETURN_ARG(QString, text),
                                               Q_ARG(QString, value.toString()));
        }
        // False when no invokable method has this name and argument type. Without this check such
        // a mistake would only show as an empty text.
        QVERIFY(called);
        QCOMPARE(text, expected);
    }

    void plural_data() {
        QTest::addColumn<QString>("language");
        // The column is qint64, and a row's data must have exactly the column's type, hence the
        // casts around the counts.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("withZero");
        QTest::addColumn<QString>("expected");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        QTest::newRow("en 0 with a zero text") << en << qint64(0) << true << QStringLiteral("zero");
        // Without a text for zero, 0 falls to the plural pattern in both languages: "%1 other"
        // becomes "0 other".
        QTest::newRow("en 0 without") << en << qint64(0) << false << QStringLiteral("0 other");
        QTest::newRow("en 1") << en << qint64(1) << true << QStringLiteral("1 one");
        QTest::newRow("en 1 without a zero text")
            << en << qint64(1) << false << QStringLiteral("1 one");
        QTest::newRow("en 2") << en << qint64(2) << true << QStringLiteral("2 other");
        // Only the count 1 is singular. Some languages go by the last digit and treat 21 like 1; a
        // rule of that kind would give "21 one" here.
        QTest::newRow("en 21 is not singular")
            << en << qint64(21) << false << QStringLiteral("21 other");
        QTest::newRow("es 0 with a zero text") << es << qint64(0) << true << QStringLiteral("zero");
        QTest::newRow("es 0 without") << es << qint64(0) << false << QStringLiteral("0 other");
        QTest::newRow("es 1") << es << qint64(1) << false << QStringLiteral("1 one");
        QTest::newRow("es 2") << es << qint64(2) << true << QStringLiteral("2 other");
        // Spanish has a "many" category for whole millions: it takes the plural text.
        QTest::newRow("es a million")
            << es << qint64(1000000) << false << QStringLiteral("1000000 other");
    }

    void plural() {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(bool, withZero);
        QFETCH(QString, expected);

        const std::unique_ptr<AppLocalizations> texts = textsFor(language);
        // nullopt means that the caller has no text for zero, which is not the same as an empty
        // one. The view points at a string literal, so it stays valid during the call.
        const std::optional<QStringView> zero =
            withZero ? std::optional<QStringView>(u"zero") : std::nullopt;
        // The count picks a pattern and then replaces its %1, in plain digits without group
        // separators: 2 takes "%1 other" and gives "2 other", and 1000000 stays "1000000". For 0
        // with a zero text, that text is the whole result.
        QCOMPARE(texts->plural(count, u"%1 one", u"%1 other", zero), expected);
    }

    void dates_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("longDate");

        const QString en = QStringLiteral("en");
        const QString es = QStringLiteral("es");
        // 09:30 UTC is 04:30 in the test's zone on the same day, so these rows check the format
        // alone, whichever zone is used.
        const QDateTime december(QDate(2026, 12, 5), QTime(9, 30), Qt::UTC);
        QTest::newRow("en") << en << december << QStringLiteral("Dec 5, 2026")
                            << QStringLiteral("December 5, 2026");
        QTest::newRow("es") << es << december << QStringLiteral("5 dic 2026")
                            << QStringLiteral("5 de diciembre de 2026");
        // Late in the evening west of UTC is already the next day in UTC: the local day is
        // the one shown.
        const QDateTime lateInBogota(QDate(2026, 3, 31), QTime(22, 0), QTimeZone("America/Bogota"));
        // 22:00 on March 31 at UTC-5 is 03:00 on April 1 in UTC. toUTC() keeps the moment but
        // drops the zone, so the text set has to convert back to local time itself; taking the day
        // as it stands would print April 1.
        QTest::newRow("en local day, not the UTC one")
            << en << lateInBogota.toUTC() << QStringLiteral("Mar 31, 2026")
            << QStringLiteral("March 31, 2026");
        QTest::newRow("es local day, not the UTC one")
            << es << lateInBogota.toUTC() << QStringLiteral("31 mar 2026")
            << QStringLiteral("31 de marzo de 2026");
    }

    void dates() {
        QFETCH(QString, language);
        QFETCH(QDateTime, at);
        QFETCH(QString, shortDate);
        QFETCH(QString, longDate);

        const std::unique_ptr<AppLocalizations> texts = textsFor(language);
        QCOMPARE(texts->shortDate(at), shortDate);
        QCOMPARE(texts->longDate(at), longDate);
    }

    void lookup_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("localeName");

        QTest::newRow("en") << QLocale(QStringLiteral("en")) << QStringLiteral("en");
        // The region plays no part in the choice: en-GB gets the same set as plain en, and es-MX
        // and es-419 the same as es.
        QTest::newRow("en-GB") << QLocale(QStringLiteral("en-GB")) << QStringLiteral("en");
        QTest::newRow("es") << QLocale(QStringLiteral("es")) << QStringLiteral("es");
        QTest::newRow("es-MX") << QLocale(QStringLiteral("es-MX")) << QStringLiteral("es");
        QTest::newRow("es-419") << QLocale(QStringLiteral("es-419")) << QStringLiteral("es");
    }

    void lookup() {
        QFETCH(QLocale, locale);
        QFETCH(QString, localeName);
        // isSupported() and the lookup have to agree: a locale that the first accepts must not
        // make the second throw.
        QVERIFY(isSupported(locale));
        const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(locale);
        QCOMPARE(texts->localeName(), localeName);
        // Checks the object's class besides the name it reports, so a set that carries the wrong
        // name cannot pass.
        const bool spanish = dynamic_cast<AppLocalizationsEs*>(texts.get()) != nullptr;
        QCOMPARE(spanish, localeName == QLatin1String("es"));
    }

    // An unknown language is an error and does not fall back to English, so callers have to ask
    // isSupported() first or catch the exception.
    void lookupOfAnUnsupportedLocaleFails() {
        const QLocale french(QStringLiteral("fr-FR"));
        QVERIFY(!isSupported(french));
        try {
            // The result is dropped because the call must throw. If it returns, QFAIL ends the
            // test as failed; an exception of another type is not caught here.
            lookupAppLocalizations(french);
            QFAIL("French was looked up");
        } catch (const UnsupportedLocaleError& error) {
            const QString message = QString::fromUtf8(error.what());
            // The locale was made from "fr-FR" but the message spells it with an underscore, as
            // QLocale::name() does. Only the start and one later phrase are fixed, so the wording
            // between them may change.
            QVERIFY2(message.startsWith(QStringLiteral(
                         "AppLocalizations.delegate failed to load unsupported locale \"fr_FR\"")),
                     error.what());
            QVERIFY2(message.contains(QStringLiteral("localization generation")), error.what());
        }
    }
};

// Written out instead of using a QTEST macro, so that the zone is in place before anything reads
// the local time. POSIX counts the offset westwards, from local time to UTC, so the 5 in the value
// means UTC-5 and not UTC+5.
int main(int argc, char** argv) {
    // Dates are compared in a fixed zone; the rows above pick moments whose day differs
    // between it and UTC.
    // Bogota's zone (UTC-5, no daylight saving) in the POSIX form, which Windows' C library
    // reads as well.
    qputenv("TZ", "COT5");
    QCoreApplication app(argc, argv);
    LocalizationsTest test;
    // The result becomes the exit code, which is not zero when a test has failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localizations.moc"
