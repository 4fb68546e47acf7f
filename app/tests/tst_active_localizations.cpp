// Which text set the app shows: the user's override, else the system's preferred languages
// matched by language, else English; and the switch when the override changes.

#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

#include "l10n/active_localizations.h"
#include "l10n/locale_support.h"
#include "state/locale_controller.h"
#include "support/memory_secure_store.h"
#include "support/task_runner.h"

// Lets a test table column carry an optional string: addColumn and QFETCH need the type known to
// the meta-type system. It has to stand at namespace scope, ahead of the first use in the class.
Q_DECLARE_METATYPE(std::optional<QString>)

class ActiveLocalizationsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before chooseLanguage() and runs that slot once per row. The values in a
    // row must follow the order of the addColumn calls, and the column names must match those
    // fetched.
    void chooseLanguage_data() {
        QTest::addColumn<std::optional<QString>>("overrideCode");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("expected");

        // An empty optional means that no override is set, so the preferred list decides.
        const std::optional<QString> none;
        const std::optional<QString> english(QStringLiteral("en"));
        const std::optional<QString> spanish(QStringLiteral("es"));
        QTest::newRow("system English")
            << none << QStringList{QStringLiteral("en-US")} << QStringLiteral("en");
        QTest::newRow("system Spanish of Argentina")
            << none << QStringList{QStringLiteral("es-AR")} << QStringLiteral("es");
        QTest::newRow("system Latin American Spanish")
            << none << QStringList{QStringLiteral("es-419")} << QStringLiteral("es");
        QTest::newRow("system French falls back to English")
            << none << QStringList{QStringLiteral("fr-FR")} << QStringLiteral("en");
        // French is skipped rather than ending the search: fr-FR has no texts, es-MX matches by
        // language, and en-US is not reached, which gives es.
        QTest::newRow("first supported preference wins")
            << none
            << QStringList{QStringLiteral("fr-FR"), QStringLiteral("es-MX"),
                           QStringLiteral("en-US")}
            << QStringLiteral("es");
        // Both languages are supported here, so only the position in the list can decide. A search
        // that tried English first against the whole list would fail this row.
        QTest::newRow("order of preference, not of support")
            << none << QStringList{QStringLiteral("es"), QStringLiteral("en")}
            << QStringLiteral("es");
        QTest::newRow("no preferences") << none << QStringList() << QStringLiteral("en");
        QTest::newRow("override over the system")
            << spanish << QStringList{QStringLiteral("en-US")} << QStringLiteral("es");
        QTest::newRow("English override over a Spanish system")
            << english << QStringList{QStringLiteral("es-ES")} << QStringLiteral("en");
        // An unsupported override does not fall through to the system list: fr with a Spanish
        // system gives en, not es.
        QTest::newRow("unknown override is English, not the system")
            << std::optional<QString>(QStringLiteral("fr")) << QStringList{QStringLiteral("es")}
            << QStringLiteral("en");
    }

    void chooseLanguage() {
        QFETCH(std::optional<QString>, overrideCode);
        QFETCH(QStringList, preferred);
        QFETCH(QString, expected);
        // The leading :: is required. Inside the class the bare name finds this slot, which takes
        // no arguments, instead of the function under test.
        QCOMPARE(::chooseLanguage(overrideCode, preferred), expected);
    }

    void isSupported_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("supported");

        QTest::newRow("en") << QStringLiteral("en") << true;
        QTest::newRow("en-AU") << QStringLiteral("en-AU") << true;
        QTest::newRow("es-MX") << QStringLiteral("es-MX") << true;
        // The script part sits between language and territory; the match must still rest on the
        // language alone.
        QTest::newRow("es with a script") << QStringLiteral("es-Latn-US") << true;
        QTest::newRow("fr") << QStringLiteral("fr") << false;
        QTest::newRow("pt-BR") << QStringLiteral("pt-BR") << false;
    }

    void isSupported() {
        QFETCH(QString, tag);
        QFETCH(bool, supported);
        QCOMPARE(::isSupported(QLocale(tag)), supported);
    }

    // Starts from an unsupported system language, so English is shown by fallback, then walks one
    // controller through Spanish, no override and English. The steps depend on each other, as
    // every count builds on the one before.
    void followsTheOverride() {
        MemorySecureStore store;
        LocaleController controller(store);
        ActiveLocalizations active(controller, {QStringLiteral("fr-FR")});
        // Attached after construction, so the initial choice of language is not counted. The spy
        // is never cleared: its size is the running total.
        QSignalSpy changes(&active, &ActiveLocalizations::textsChanged);
        QCOMPARE(active.languageCode(), QStringLiteral("en"));
        QCOMPARE(active.texts()->property("tabHome").toString(), QStringLiteral("Home"));

        QVERIFY(runTask(controller.set(QStringLiteral("es"))).succeeded());
        // Compared at once, without waiting, so the signal must have arrived by the time runTask()
        // returns.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(active.languageCode(), QStringLiteral("es"));
        QCOMPARE(active.locale().language(), QLocale::Spanish);
        QCOMPARE(active.texts()->property("tabHome").toString(), QStringLiteral("Inicio"));
        // QML reads the set through the property.
        QCOMPARE(active.property("texts").value<AppLocalizations*>(), active.texts());

        // Back to the system language, French, which has no texts: English.
        QVERIFY(runTask(controller.set(std::nullopt)).succeeded());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(active.languageCode(), QStringLiteral("en"));

        // An override that changes nothing shown does not announce a change.
        QVERIFY(runTask(controller.set(QStringLiteral("en"))).succeeded());
        // The override went from unset to en, but French had already fallen back to en, so the
        // total stays at 2.
        QCOMPARE(changes.size(), 2);
    }

    void storedOverrideReplacesTheSystemLanguage() {
        MemorySecureStore store;
        // Written before the controller exists, so the override comes from storage and not from a
        // set() call.
        store.set(LocaleController::localeOverrideKey, QStringLiteral("es"));
        LocaleController controller(store);
        ActiveLocalizations active(controller, {QStringLiteral("en-GB")});
        // Retries while the event loop runs, so the stored value may arrive after construction.
        // Once it has, the texts can be compared directly.
        QTRY_COMPARE(active.languageCode(), QStringLiteral("es"));
        QCOMPARE(active.texts()->localeName(), QStringLiteral("es"));
    }

    // A view binds to the texts once; the bindings follow the language as it changes.
    void qmlBindingsFollowTheLanguage() {
        MemorySecureStore store;
        LocaleController controller(store);
        ActiveLocalizations active(controller, {QStringLiteral("en-US")});
        // Declared after the localizations, so the engine and its expressions are destroyed first
        // and never outlive their scope object.
        QQmlEngine engine;
        // With the localizations as scope object, the bare name texts resolves to their property.
        QQmlExpression tab(engine.rootContext(), &active, QStringLiteral("texts.tabServers"));
        QQmlExpression offer(engine.rootContext(), &active,
                             QStringLiteral("texts.updateReady(\"2.1.0\")"));
        // Off by default, and without it valueChanged is not emitted. It must be set before the
        // first evaluate(), which records the properties to watch.
        tab.setNotifyOnValueChanged(true);
        QSignalSpy tabChanges(&tab, &QQmlExpression::valueChanged);
        QCOMPARE(tab.evaluate().toString(), QStringLiteral("Servers"));
        QCOMPARE(offer.evaluate().toString(), QStringLiteral("Version 2.1.0 is ready to install."));

        QVERIFY(runTask(controller.set(QStringLiteral("es"))).succeeded());
        // The signal only says that the value is out of date; the evaluate() below fetches the
        // Spanish text.
        QCOMPARE(tabChanges.size(), 1);
        QCOMPARE(tab.evaluate().toString(), QStringLiteral("Servidores"));
        QCOMPARE(offer.evaluate().toString(),
                 QStringLiteral("La versión 2.1.0 está lista para instalar."));
        QVERIFY(!tab.hasError() && !offer.hasError());
    }
};

// The QML expressions need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(ActiveLocalizationsTest)
#include "tst_active_localizations.moc"
