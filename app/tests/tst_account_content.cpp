// What the account screen, its settings card, the devices screen and the redeem sheet show for
// each case, in both languages.

#include <QTest>
#include <QTimeZone>
#include <memory>

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "components/redeem_sheet_model.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/failure_message.h"
#include "screens/account_screen_content.h"
#include "screens/account_screen_model.h"
#include "screens/account_status_content.h"
#include "screens/devices_content.h"

// Checks display texts and flags by building account data by hand, passing it to the content
// builders, sheet models and failure mapping, and comparing the results with literal English and
// Spanish strings. The table-driven checks come in pairs: a slot ending in _data fills rows, and
// Qt Test runs the slot of the same name once per row. The helpers in the unnamed namespace supply
// the inputs, and times are offsets from one fixed moment, so the results do not depend on the day
// of the run. Local dates do depend on the process's time zone, which main sets before the rows
// run. The metatype declarations let these structs travel through the test tables as column
// values.
Q_DECLARE_METATYPE(Me)
Q_DECLARE_METATYPE(MeFreePlan)
Q_DECLARE_METATYPE(DevicesResponse)

namespace {

// Noon in the zone the test pins (see main), so that hours ahead and behind stay on the
// same local day or leave it as each row says.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), QTimeZone("America/Bogota"));
// Sizes are binary: the expected "1.0 GB" is 1024 * 1024 * 1024 bytes, not 10^9.
const qint64 mib = 1024 * 1024;
// The 64-bit type matters from here on: twice this value, as in the row over the limit, is
// 2147483648, one more than a 32-bit int holds.
const qint64 gib = 1024 * mib;

// Whatever is not exactly "es" gets the English texts, so a mistyped language in a row shows up as
// a text mismatch rather than an error here. The caller owns the result; where it is used as a
// temporary, as in `*textsFor(language)`, it is gone once that statement ends, so the content
// built from it must hold its own strings.
std::unique_ptr<AppLocalizations> textsFor(const QString& language) {
    if (language == QLatin1String("es")) {
        return std::make_unique<AppLocalizationsEs>();
    }
    return std::make_unique<AppLocalizationsEn>();
}

// An empty `expireAt` means an account without an end date, which the rows treat differently from
// an end in the past: "Expired" against "Expired since" a date.
Me withStatus(SubscriptionStatus status, std::optional<QDateTime> expireAt) {
    Me me;
    me.status = status;
    me.expireAt = expireAt;
    return me;
}

// `limit` comes before `used` and both are qint64, so swapped arguments still compile. The
// `active` flag is set independently of `periodEnd`, which lets a row describe a plan still marked
// active after its period is over.
MeFreePlan plan(bool active, QDateTime periodEnd, qint64 limit, qint64 used) {
    MeFreePlan freePlan;
    freePlan.active = active;
    freePlan.periodEnd = periodEnd;
    freePlan.byteLimit = limit;
    freePlan.bytesUsed = used;
    return freePlan;
}

// Negative counts lie in the past and fractions are cut to whole seconds. The result is in UTC, so
// the code under test has to convert it back to the local zone before it names a day: hours(10) is
// 22:00 on June 15 locally but 03:00 on June 16 in UTC, and the row expects June 15.
QDateTime hours(double count) {
    return now.addSecs(qint64(count * 3600)).toUTC();
}

// Starts from the signed-out state, so fields not set here keep their signed-out values. `me` and
// `number` can be absent separately: a session may be authenticated before its account status is
// known, or without a stored number.
SessionState signedIn(std::optional<Me> me, std::optional<QString> number) {
    SessionState state = SessionState::signedOut();
    state.authenticated = true;
    state.me = me;
    state.accountNumber = number;
    return state;
}

// The dates are fixed because deviceRow_data spells them out. 10:00 UTC is 05:00 in the test's
// zone, so both fall on the same day in either one.
DeviceInfo device(QString id, QString name, bool thisDevice) {
    DeviceInfo info;
    info.id = std::move(id);
    info.name = std::move(name);
    info.createdAt = QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    info.lastSeenAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    info.thisDevice = thisDevice;
    return info;
}

}  // namespace

// Rows carry their language as a column, so one slot covers both languages. The order of the `<<`
// values in a row must follow the order of its addColumn calls; Qt Test checks the types, but two
// neighbouring columns of the same type can be swapped unnoticed.
class AccountContentTest : public QObject {
    Q_OBJECT

private slots:
    // Two different measures of a day are pinned here. The days-left note counts full 24-hour
    // spans: 36 h gives 1, 49 h gives 2, and 20 h gives 0, shown as "Expires today" although the
    // date beside it is June 16. The expired line goes by the local calendar day instead: 2 h ago
    // is still June 15, while 13 h ago is 23:00 on June 14 and so gets a date.
    void statusRow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Me>("me");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("note");

        using S = SubscriptionStatus;
        // Each case holds its texts for both languages side by side: line and note in English,
        // then in Spanish. An empty note means that none is expected, as in the rows that are not
        // active and the active one without an end. An active account whose end has passed still
        // reads as active, so the status decides and not the clock.
        const struct {
            const char* name;
            Me me;
            QString en, enNote, es, esNote;
        } rows[] = {
            {"active, 10 h ahead", withStatus(S::active, hours(10)), "Active until June 15, 2026",
             "Expires today", "Activa hasta el 15 de junio de 2026", "Vence hoy"},
            {"active, 36 h ahead (tomorrow's date, still 1 day)", withStatus(S::active, hours(36)),
             "Active until June 17, 2026", "1 day left",
             QStringLiteral("Activa hasta el 17 de junio de 2026"),
             QStringLiteral("1 día restante")},
            {"active, 49 h ahead", withStatus(S::active, hours(49)), "Active until June 17, 2026",
             "2 days left", "Activa hasta el 17 de junio de 2026",
             QStringLiteral("2 días restantes")},
            {"active, 20 h ahead on tomorrow's date", withStatus(S::active, hours(20)),
             "Active until June 16, 2026", "Expires today", "Activa hasta el 16 de junio de 2026",
             "Vence hoy"},
            {"active, already past", withStatus(S::active, hours(-5)), "Active until June 15, 2026",
             "Expires today", "Activa hasta el 15 de junio de 2026", "Vence hoy"},
            {"expired earlier today", withStatus(S::expired, hours(-2)), "Expired today", "",
             QStringLiteral("Expiró hoy"), ""},
            {"expired 13 h ago, yesterday", withStatus(S::expired, hours(-13)),
             "Expired since June 14, 2026", "", "Expirada desde el 14 de junio de 2026", ""},
            {"expired days ago", withStatus(S::expired, hours(-50)), "Expired since June 13, 2026",
             "", "Expirada desde el 13 de junio de 2026", ""},
            {"disabled with an end", withStatus(S::disabled, hours(100)), "Inactive", "",
             "Inactiva", ""},
            {"none without an end", withStatus(S::none, std::nullopt), "Inactive", "", "Inactiva",
             ""},
            {"none with an end", withStatus(S::none, hours(100)), "Inactive", "", "Inactiva", ""},
            {"unknown with an end", withStatus(S::unknown, hours(100)), "Inactive", "", "Inactiva",
             ""},
            {"active without an end", withStatus(S::active, std::nullopt), "Active", "", "Activa",
             ""},
            {"expired without an end", withStatus(S::expired, std::nullopt), "Expired", "",
             "Expirada", ""},
        };
        // Each case becomes two rows, 28 from the 14 cases. The language goes into the row's name
        // so that a failure tells which translation broke.
        for (const auto& row : rows) {
            QTest::addRow("%s, en", row.name)
                << QStringLiteral("en") << row.me << row.en << row.enNote;
            QTest::addRow("%s, es", row.name)
                << QStringLiteral("es") << row.me << row.es << row.esNote;
        }
    }

    void statusRow() {
        QFETCH(QString, language);
        QFETCH(Me, me);
        QFETCH(QString, statusLine);
        QFETCH(QString, note);
        // The current time is passed in UTC on purpose: the builder must work out local days
        // itself. For the account that expired 13 h ago, the end is 04:00 UTC on June 15, the same
        // UTC day as now, so comparing UTC days would wrongly give "Expired today".
        const auto content = AccountStatusContent::of(me, now.toUTC(), *textsFor(language));
        QCOMPARE(content.statusLine, statusLine);
        QCOMPARE(content.daysLeftNote, note);
    }

    // Pins how three states are told apart. Once the period's end has passed the plan is
    // renewable, even if it is still marked active; an inactive plan whose period still runs is
    // used up and names the end as the renewal date; otherwise the usage is shown.
    void freePlanRow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<MeFreePlan>("plan");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("showBar");
        QTest::addColumn<double>("barValue");
        QTest::addColumn<bool>("renewable");

        // `barValue` is used divided by limit, held to at most 1: 300 MiB of 1 GiB gives 300/1024,
        // about 0.293, and 2 GiB of 1 GiB gives 1.0 while the text still says 2.0 GB. A limit of 0
        // must yield a full bar rather than a division by zero. The value is checked even where
        // the bar is hidden, as with 10/1024 in a renewable row.
        const struct {
            const char* name;
            MeFreePlan plan;
            QString en, es;
            bool showBar;
            double barValue;
            bool renewable;
        } rows[] = {
            {"active", plan(true, hours(24 * 10), gib, 300 * mib),
             "300 MB of 1.0 GB · until Jun 25, 2026", "300 MB de 1.0 GB · hasta el 25 jun 2026",
             true, 300.0 / 1024.0, false},
            {"active, over the limit", plan(true, hours(24 * 10), gib, 2 * gib),
             "2.0 GB of 1.0 GB · until Jun 25, 2026", "2.0 GB de 1.0 GB · hasta el 25 jun 2026",
             true, 1.0, false},
            {"active with a limit of 0", plan(true, hours(24 * 10), 0, 0),
             "0 B of 0 B · until Jun 25, 2026", "0 B de 0 B · hasta el 25 jun 2026", true, 1.0,
             false},
            {"renewable", plan(false, hours(-24), gib, gib), "Period over · renew any time",
             QStringLiteral("Período terminado · renueva cuando quieras"), false, 1.0, true},
            {"renewable while still marked active", plan(true, hours(-1), gib, 10 * mib),
             "Period over · renew any time",
             QStringLiteral("Período terminado · renueva cuando quieras"), false, 10.0 / 1024.0,
             true},
            {"exhausted", plan(false, hours(24 * 5), gib, gib),
             "Data used up · you can renew on Jun 20, 2026",
             QStringLiteral("Datos agotados · podrás renovar el 20 jun 2026"), true, 1.0, false},
        };
        for (const auto& row : rows) {
            QTest::addRow("%s, en", row.name) << QStringLiteral("en") << row.plan << row.en
                                              << row.showBar << row.barValue << row.renewable;
            QTest::addRow("%s, es", row.name) << QStringLiteral("es") << row.plan << row.es
                                              << row.showBar << row.barValue << row.renewable;
        }
    }

    void freePlanRow() {
        QFETCH(QString, language);
        // This local hides the helper function `plan` for the rest of the slot.
        QFETCH(MeFreePlan, plan);
        QFETCH(QString, line);
        QFETCH(bool, showBar);
        QFETCH(double, barValue);
        QFETCH(bool, renewable);
        const auto content = FreePlanRowContent::of(plan, now.toUTC(), *textsFor(language));
        QCOMPARE(content.line, line);
        QCOMPARE(content.showBar, showBar);
        // For doubles QCOMPARE allows a tiny relative difference, so the fractions need not match
        // to the last bit.
        QCOMPARE(content.barValue, barValue);
        QCOMPARE(content.renewable, renewable);
        // The flag is expected to pass through unchanged, so it can be true together with
        // `renewable`; it does not say whether the period still runs.
        QCOMPARE(content.active, plan.active);
    }

    // Shows which pieces of account data switch on which parts of the screen. Five bool columns
    // stand next to each other, from offerRecovery to recoveryLinked, so a new row needs its
    // values counted off against this order.
    void screenPieces_data() {
        QTest::addColumn<SessionState>("session");
        QTest::addColumn<bool>("hasNumber");
        QTest::addColumn<QString>("groupedNumber");
        QTest::addColumn<bool>("offerRecovery");
        QTest::addColumn<bool>("showStatusRow");
        QTest::addColumn<bool>("showFreePlanRow");
        QTest::addColumn<bool>("showTelegramOffer");
        QTest::addColumn<bool>("recoveryLinked");
        QTest::addColumn<QString>("devicesSubtitle");

        // Sixteen digits, expected back in four groups of four.
        const QString number = QStringLiteral("1234567890123456");
        const QString grouped = QStringLiteral("1234 5678 9012 3456");
        // The one account here with a recovery address and a device count. The other two leave the
        // count unset and expect an empty devices subtitle.
        Me active = withStatus(SubscriptionStatus::active, hours(100));
        active.hasRecoveryEmail = true;
        active.devices = MeDevices{.count = 2, .limit = 5};
        Me none = withStatus(SubscriptionStatus::none, std::nullopt);
        Me expiredWithPlan = withStatus(SubscriptionStatus::expired, hours(-100));
        // The status is expired, so without a plan this account would be a candidate for the
        // Telegram offer; having the plan is what replaces the offer with the plan's own row.
        expiredWithPlan.freePlan = plan(true, hours(100), gib, 0);

        // The plain literals at the end of the rows fill QString columns because Qt Test turns
        // `const char*` values into QString.
        QTest::newRow("active, linked, two of five")
            << signedIn(active, number) << true << grouped << true << true << false << false << true
            << "2 of 5 in use";
        QTest::newRow("no free plan and not active: the Telegram offer")
            << signedIn(none, number) << true << grouped << false << true << false << true << false
            << "";
        QTest::newRow("a free plan: its row, no offer")
            << signedIn(expiredWithPlan, number) << true << grouped << false << true << true
            << false << false << "";
        // Not knowing the account status must not be read as having no plan: the offer stays
        // hidden although no free plan is known.
        QTest::newRow("no account status: an empty status card, no offer")
            << signedIn(std::nullopt, number) << true << grouped << false << false << false << false
            << false << "";
        // With the number absent, the recovery address still makes recovery available, and the
        // rest of the screen follows the account status as before.
        QTest::newRow("no number, an address to recover it with")
            << signedIn(active, std::nullopt) << false << "" << true << true << false << false
            << true << "2 of 5 in use";
        QTest::newRow("no number and no address") << signedIn(none, std::nullopt) << false << ""
                                                  << false << true << false << true << false << "";
    }

    // QTEST fetches the expected value from the column named in its second argument, which is why
    // the session alone is fetched by hand. A renamed column must be renamed here too.
    void screenPieces() {
        QFETCH(SessionState, session);
        const auto content = AccountScreenContent::of(session, now.toUTC(), AppLocalizationsEn());
        QTEST(content.hasNumber, "hasNumber");
        QTEST(content.groupedNumber, "groupedNumber");
        QTEST(content.offerRecovery, "offerRecovery");
        QTEST(content.showStatusRow, "showStatusRow");
        QTEST(content.showFreePlanRow, "showFreePlanRow");
        QTEST(content.showTelegramOffer, "showTelegramOffer");
        QTEST(content.recoveryLinked, "recoveryLinked");
        QTEST(content.devicesSubtitle, "devicesSubtitle");
    }

    // The table above runs with English texts, so the Spanish wording of the subtitle has its own
    // check. The missing number has no bearing on it.
    void devicesSubtitleInSpanish() {
        Me me = withStatus(SubscriptionStatus::active, hours(100));
        me.devices = MeDevices{.count = 2, .limit = 5};
        QCOMPARE(AccountScreenContent::of(signedIn(me, std::nullopt), now, AppLocalizationsEs())
                     .devicesSubtitle,
                 QStringLiteral("2 de 5 en uso"));
    }

    // `language` is the one the interface is shown in, `override` the one the user picked. A
    // language's name stays in that language whatever the interface uses, so "Español" is expected
    // in both. An empty override and one the app has no texts for, such as "fr", fall back to the
    // translated system label.
    void languageLabel_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("label");
        QTest::newRow("Spanish, en") << "en"
                                     << "es" << QStringLiteral("Español");
        QTest::newRow("Spanish, es") << "es"
                                     << "es" << QStringLiteral("Español");
        QTest::newRow("English, en") << "en"
                                     << "en"
                                     << "English";
        QTest::newRow("English, es") << "es"
                                     << "en"
                                     << "English";
        QTest::newRow("none, en") << "en"
                                  << ""
                                  << "System default";
        QTest::newRow("none, es") << "es"
                                  << ""
                                  << "Sistema";
        QTest::newRow("another language, en") << "en"
                                              << "fr"
                                              << "System default";
        QTest::newRow("another language, es") << "es"
                                              << "fr"
                                              << "Sistema";
    }

    void languageLabel() {
        QFETCH(QString, language);
        QFETCH(QString, override);
        // The leading `::` is needed: inside the class the plain name means this slot, which hides
        // the free function under test.
        QTEST(::languageLabel(override, *textsFor(language)), "label");
    }

    // The picker needs one entry checked whatever override is stored, so an unsupported code such
    // as "fr" checks "system", in step with the label above.
    void languageChoice_data() {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("checked");
        QTest::newRow("none") << ""
                              << "system";
        QTest::newRow("Spanish") << "es"
                                 << "es";
        QTest::newRow("English") << "en"
                                 << "en";
        QTest::newRow("another language") << "fr"
                                          << "system";
    }

    void languageChoice() {
        QFETCH(QString, override);
        AccountScreenModel model;
        model.setLanguageCode(override);
        QTEST(model.currentLanguageChoice(), "checked");
    }

    // The opposite direction of languageChoice: picking "system" clears the override to an empty
    // string instead of storing the word "system". The two directions are not exact inverses,
    // since "fr" shows as "system" and picking that gives an empty override.
    void languageChoiceSetsTheOverride() {
        QCOMPARE(AccountScreenModel::languageCodeOf(QStringLiteral("system")), QString());
        QCOMPARE(AccountScreenModel::languageCodeOf(QStringLiteral("es")), QStringLiteral("es"));
        QCOMPARE(AccountScreenModel::languageCodeOf(QStringLiteral("en")), QStringLiteral("en"));
    }

    // Pins the order-sensitive clean-up of typed text: separators and punctuation go, letters
    // become upper case, the first 16 remaining characters are kept, and hyphens are put in after
    // each full group of four. With 15 characters the last group is "MNO" and the code is
    // incomplete; a paste of 20 loses "QRST" and counts as complete.
    void redeemCode_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("complete");
        QTest::newRow("lower case, spaces and hyphens") << "abcd efgh-ijkl mnop"
                                                        << "ABCD-EFGH-IJKL-MNOP" << true;
        QTest::newRow("15 characters") << "ABCDEFGHIJKLMNO"
                                       << "ABCD-EFGH-IJKL-MNO" << false;
        QTest::newRow("a paste of 20 keeps 16") << "ABCDEFGHIJKLMNOPQRST"
                                                << "ABCD-EFGH-IJKL-MNOP" << true;
        QTest::newRow("other characters dropped") << "ab!cd#ef.gh_ij/kl+mn=op"
                                                  << "ABCD-EFGH-IJKL-MNOP" << true;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void redeemCode() {
        QFETCH(QString, typed);
        RedeemSheetModel model;
        // The edit has to come first, since code() and complete() report the state it leaves
        // behind. Its return value and code() are both held to the grouped text, hyphens included,
        // so the two cannot drift apart.
        QTEST(model.edit(typed), "shown");
        QTEST(model.code(), "shown");
        QTEST(model.complete(), "complete");
    }

    // The card for an unlisted device needs three things at once: a device id, a list that is not
    // empty, and no entry marked as this device. Rows drop one condition at a time to show that
    // the card then stays away.
    void devices_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DevicesResponse>("response");
        QTest::addColumn<bool>("hasDeviceId");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("limitLine");
        QTest::addColumn<bool>("notListedCard");

        // An empty list also expects an empty limit line, not "0 of 5 in use", even though a limit
        // is known.
        const DevicesResponse none{.devices = {}, .limit = 5};
        const DevicesResponse withThis{
            .devices = {device("a", "Laptop", false), device("b", "Desk", true),
                        device("c", "Phone", false)},
            .limit = 5};
        // The first number of the limit line is the length of this list, so two entries with a
        // limit of 3 read "2 of 3 in use". Adding a device here changes the expected texts below.
        const DevicesResponse withoutThis{
            .devices = {device("a", "Laptop", false), device("c", "Phone", false)}, .limit = 3};
        QTest::newRow("empty, this device unregistered")
            << "en" << none << true << true << "" << false;
        QTest::newRow("three of five with this one")
            << "en" << withThis << true << false << "3 of 5 in use" << false;
        QTest::newRow("three of five with this one, es")
            << "es" << withThis << true << false << "3 de 5 en uso" << false;
        QTest::newRow("this device missing")
            << "en" << withoutThis << true << false << "2 of 3 in use" << true;
        QTest::newRow("this device missing, es")
            << "es" << withoutThis << true << false << "2 de 3 en uso" << true;
        QTest::newRow("no device id: never the card")
            << "en" << withoutThis << false << false << "2 of 3 in use" << false;
    }

    void devices() {
        QFETCH(QString, language);
        QFETCH(DevicesResponse, response);
        QFETCH(bool, hasDeviceId);
        const auto content = DevicesContent::of(response, hasDeviceId, *textsFor(language));
        QTEST(content.empty, "empty");
        QTEST(content.limitLine, "limitLine");
        QTEST(content.showNotListedCard, "notListedCard");
    }

    // The dates read the same for any device, while the removal text changes: another device is
    // named and loses access, whereas this one is told that it will disconnect and register again.
    void deviceRow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("thisDevice");
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("message");
        QTest::newRow("another device, en")
            << "en" << false << QStringLiteral("Added Jan 5, 2026 · last seen Mar 1, 2026")
            << "\"Old laptop\" will lose VPN access. You can register it again later.";
        QTest::newRow("another device, es")
            << "es" << false << QStringLiteral("Añadido 5 ene 2026 · visto 1 mar 2026")
            << QStringLiteral(
                   "«Old laptop» perderá el acceso a la VPN. Podrás registrarlo de nuevo más "
                   "tarde.");
        QTest::newRow("this device, en")
            << "en" << true << QStringLiteral("Added Jan 5, 2026 · last seen Mar 1, 2026")
            << "This device will disconnect and register again the next time you connect.";
        QTest::newRow("this device, es")
            << "es" << true << QStringLiteral("Añadido 5 ene 2026 · visto 1 mar 2026")
            << QStringLiteral(
                   "Este dispositivo se desconectará y se registrará de nuevo la "
                   "próxima vez que te conectes.");
    }

    void deviceRow() {
        QFETCH(QString, language);
        QFETCH(bool, thisDevice);
        // The host name differs from the device's name on purpose, so a removal text that quoted
        // the wrong one of the two would fail.
        const auto content =
            DeviceRowContent::of(device("x", QStringLiteral("Old laptop"), thisDevice),
                                 QStringLiteral("studio-desk"), *textsFor(language));
        QTEST(content.dates, "dates");
        QTEST(content.removalMessage, "message");
    }

    // The host name replaces the backend's name under two conditions: the row is this device and
    // the host name is not empty. The last row guards against putting this computer's name on
    // another device.
    void deviceRowName_data() {
        QTest::addColumn<bool>("thisDevice");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("name");
        QTest::newRow("this device by its host name") << true << "studio-desk"
                                                      << "studio-desk";
        QTest::newRow("this device without a host name") << true << ""
                                                         << "Windows PC (1a2b)";
        QTest::newRow("another device as the backend names it") << false << "studio-desk"
                                                                << "Windows PC (1a2b)";
    }

    void deviceRowName() {
        QFETCH(bool, thisDevice);
        QFETCH(QString, hostName);
        QFETCH(QString, name);
        const auto content =
            DeviceRowContent::of(device("x", QStringLiteral("Windows PC (1a2b)"), thisDevice),
                                 hostName, *textsFor(QStringLiteral("en")));
        QCOMPARE(content.name, name);
    }

    // The redeem sheet's and the free plan claim's failure texts, as the bridge's one failure
    // mapping gives them for these two operations.
    void redeemAndFreePlanFailures_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("redeem");
        QTest::addColumn<QString>("freePlan");
        // The order of these names is a contract with redeemAndFreePlanFailures, whose switch uses
        // the bare numbers 0 to 6 because the enum is local to this function. Inserting or moving
        // a name shifts the numbers and pairs the texts with the wrong exceptions.
        enum { invalid, used, disabled, throttled, unavailable, network, server };
        const struct {
            const char* name;
            int failure;
            QString en, enFreePlan, es, esFreePlan;
        } rows[] = {
            // A failure with a text of its own keeps it in either operation.
            {"invalid code", invalid, "Invalid code. Check it was typed correctly.",
             "Invalid code. Check it was typed correctly.",
             QStringLiteral("Código no válido. Revisa que esté bien escrito."),
             QStringLiteral("Código no válido. Revisa que esté bien escrito.")},
            {"code already used", used, "This code was already redeemed.",
             "This code was already redeemed.", QStringLiteral("Este código ya fue canjeado."),
             QStringLiteral("Este código ya fue canjeado.")},
            {"account disabled", disabled, "Your account is disabled. Write to us.",
             "Your account is disabled. Write to us.",
             QStringLiteral("Tu cuenta está deshabilitada. Escríbenos."),
             QStringLiteral("Tu cuenta está deshabilitada. Escríbenos.")},
            {"throttled 30 s", throttled, "Wait 30s and try again.", "Wait 30s and try again.",
             QStringLiteral("Espera 30 s e inténtalo de nuevo."),
             QStringLiteral("Espera 30 s e inténtalo de nuevo.")},
            {"free plan unavailable", unavailable, "The free plan isn't available right now.",
             "The free plan isn't available right now.",
             QStringLiteral("El plan gratis no está disponible por ahora."),
             QStringLiteral("El plan gratis no está disponible por ahora.")},
            // No reply at all is named as the network in either operation.
            {"no connection", network,
             "No connection to the Zemora servers. Check your internet connection.",
             "No connection to the Zemora servers. Check your internet connection.",
             QStringLiteral(
                 "Sin conexión con los servidores de Zemora. Comprueba tu conexión a internet."),
             QStringLiteral(
                 "Sin conexión con los servidores de Zemora. Comprueba tu conexión a internet.")},
            // A server failure gets each operation's generic text.
            {"server error", server, "Something went wrong. Please try again.",
             "Couldn't start the free plan. Try again.",
             QStringLiteral("Algo salió mal. Inténtalo de nuevo."),
             QStringLiteral("No se pudo iniciar el plan gratis. Inténtalo de nuevo.")},
        };
        // The seven cases give 14 rows, each holding the same failure's text for both operations.
        for (const auto& row : rows) {
            QTest::addRow("%s, en", row.name)
                << QStringLiteral("en") << row.failure << row.en << row.enFreePlan;
            QTest::addRow("%s, es", row.name)
                << QStringLiteral("es") << row.failure << row.es << row.esFreePlan;
        }
    }

    void redeemAndFreePlanFailures() {
        QFETCH(QString, language);
        QFETCH(int, failure);
        // The lambda is called on the spot, so the chosen failure can be held in a const.
        // make_exception_ptr wraps each exception with its concrete type and without a throw here;
        // the mapping needs that type to tell the failures apart.
        const std::exception_ptr thrown = [failure] {
            switch (failure) {
                case 0:
                    return std::make_exception_ptr(RedeemInvalidCodeException());
                case 1:
                    return std::make_exception_ptr(RedeemAlreadyUsedException());
                case 2:
                    return std::make_exception_ptr(AccountDisabledException());
                case 3:
                    // The 30 is the wait in seconds that the expected texts repeat: "Wait 30s and
                    // try again."
                    return std::make_exception_ptr(ThrottledException(30));
                case 4:
                    return std::make_exception_ptr(FreePlanUnavailableException());
                case 6:
                    // A reply with a status code, here 500 with a null JSON body, is what
                    // separates a server failure from the message-only form below.
                    return std::make_exception_ptr(BffHttpError(500, QJsonValue()));
                default:
                    // Reached by `network`, which is 5 and has no case of its own. An unknown
                    // number would land here too and be checked against the no-connection texts.
                    return std::make_exception_ptr(
                        BffHttpError(QStringLiteral("connection refused")));
            }
        }();
        const auto texts = textsFor(language);
        // The same exception is mapped twice, first without a context and then for the start of
        // the free plan. The results may differ for a failure without a text of its own, such as
        // the server error.
        QTEST(failureMessage(thrown, *texts), "redeem");
        QTEST(failureMessage(thrown, *texts, FailureContext::freePlanStart), "freePlan");
    }

    // Three counts cover the three wordings: 0 drops the count and suggests a new code, 1 takes
    // the singular and 2 the plural. Spanish changes the verb as well, from "queda" to "quedan".
    void wrongCodeTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("attemptsLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("0, en") << "en" << 0
                               << "Wrong code. Request a new one if the problem persists.";
        QTest::newRow("1, en") << "en" << 1 << "Wrong code. 1 attempt left.";
        QTest::newRow("2, en") << "en" << 2 << "Wrong code. 2 attempts left.";
        QTest::newRow("0, es") << "es" << 0
                               << QStringLiteral(
                                      "Código incorrecto. Pide uno nuevo si el problema sigue.");
        QTest::newRow("1, es") << "es" << 1
                               << QStringLiteral("Código incorrecto. Te queda 1 intento.");
        QTest::newRow("2, es") << "es" << 2
                               << QStringLiteral("Código incorrecto. Te quedan 2 intentos.");
    }

    void wrongCodeTexts() {
        QFETCH(QString, language);
        QFETCH(int, attemptsLeft);
        const auto texts = textsFor(language);
        QTEST(
            failureMessage(std::make_exception_ptr(OtpInvalidCodeException(attemptsLeft)), *texts),
            "text");
    }

    // Zero takes the plural in both languages, so a singular chosen for counts below 2 would fail.
    // One count feeds both texts; the resend text has no plural, but Spanish puts a space before
    // the unit.
    void countedTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("monthsAdded");
        QTest::addColumn<QString>("resendIn");
        QTest::newRow("1, en") << "en" << 1 << "1 month added to your account"
                               << "Resend in 1s";
        QTest::newRow("3, en") << "en" << 3 << "3 months added to your account"
                               << "Resend in 3s";
        QTest::newRow("0, en") << "en" << 0 << "0 months added to your account"
                               << "Resend in 0s";
        QTest::newRow("12, en") << "en" << 12 << "12 months added to your account"
                                << "Resend in 12s";
        QTest::newRow("1, es") << "es" << 1 << "1 mes agregado a tu cuenta"
                               << "Reenviar en 1 s";
        QTest::newRow("3, es") << "es" << 3 << "3 meses agregados a tu cuenta"
                               << "Reenviar en 3 s";
        QTest::newRow("0, es") << "es" << 0 << "0 meses agregados a tu cuenta"
                               << "Reenviar en 0 s";
    }

    void countedTexts() {
        QFETCH(QString, language);
        QFETCH(int, count);
        const auto texts = textsFor(language);
        QTEST(texts->monthsAdded(count), "monthsAdded");
        QTEST(texts->resendIn(count), "resendIn");
    }
};

// Written out instead of using a QTEST macro because the time zone must be in place before Qt
// first converts a time to local. `now` is built even earlier, before main runs, which does no
// harm since it names its zone explicitly.
int main(int argc, char** argv) {
    // Local days are compared in a fixed zone, five hours behind UTC: the rows above pick
    // moments whose day differs between it and UTC.
    // Bogota's zone (UTC-5, no daylight saving) in the POSIX form, which Windows' C library
    // reads as well.
    qputenv("TZ", "COT5");
    // A POSIX zone counts hours west of UTC as positive, so the 5 in "COT5" means UTC-5.
    QCoreApplication app(argc, argv);
    AccountContentTest test;
    // The result becomes the exit code, so a failed row makes the process end with a nonzero
    // status that a test runner can see.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_content.moc"
