/*
 * Checks how Me, with its devices and free plan sections, and OtpStart are built from JSON by
 * their fromJson functions. Each test slot runs once per row of the slot that shares its name plus
 * _data, which supplies the JSON text and the expected values, so the column names and types of
 * the two must agree. Three outcomes are kept apart: a value is read, a value is quietly replaced
 * by a default or left out, or MalformedReplyException is thrown. The derived answers renewable,
 * exhausted and entitled are checked on objects parsed the same way, with the current time passed
 * in.
 */
#include <QTest>

#include "api/account_models.h"
#include "api/bff_exceptions.h"
#include "support/json_text.h"

// Test columns find their type through the metatype system. The macro specialises a template of
// the global namespace, so these two lines have to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(SubscriptionStatus)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// Reads an ISO time, with an offset or Z, and normalises it to UTC. Text that cannot be parsed
// gives an invalid QDateTime, which meOptionalFields takes to mean that no date is expected, so a
// typing slip in a row changes its meaning.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The expected periodEnd when the JSON gives no usable one. It lies before any now used in these
// tests, so such a plan counts as ended.
const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

}  // namespace

class AccountModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Just the exact upper-case names map to a status. Lower case, other text, null and a missing
    // key give unknown rather than an exception, while a status that is not text at all throws, as
    // malformedMe_data shows.
    void subscriptionStatus_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<SubscriptionStatus>("expected");

        QTest::newRow("ACTIVE") << QByteArray(R"({"status":"ACTIVE"})")
                                << SubscriptionStatus::active;
        QTest::newRow("EXPIRED") << QByteArray(R"({"status":"EXPIRED"})")
                                 << SubscriptionStatus::expired;
        QTest::newRow("DISABLED") << QByteArray(R"({"status":"DISABLED"})")
                                  << SubscriptionStatus::disabled;
        QTest::newRow("NONE") << QByteArray(R"({"status":"NONE"})") << SubscriptionStatus::none;
        QTest::newRow("lower case")
            << QByteArray(R"({"status":"active"})") << SubscriptionStatus::unknown;
        QTest::newRow("other text")
            << QByteArray(R"({"status":"TRIAL"})") << SubscriptionStatus::unknown;
        // A null and an absent key are treated alike. NONE is a status of its own and must not be
        // mixed up with unknown.
        QTest::newRow("null") << QByteArray(R"({"status":null})") << SubscriptionStatus::unknown;
        QTest::newRow("absent") << QByteArray("{}") << SubscriptionStatus::unknown;
    }

    void subscriptionStatus() {
        QFETCH(QByteArray, json);
        QFETCH(SubscriptionStatus, expected);
        QCOMPARE(Me::fromJson(jsonObject(json)).status, expected);
    }

    // A wrong type for expireAt, devices or freePlan as a whole counts as absent, while a wrong
    // type for a field inside devices or freePlan throws. A row sets at most one key, so its other
    // columns also show that the remaining fields keep their defaults.
    void meOptionalFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("expireAt");  // invalid: none
        QTest::addColumn<bool>("hasRecoveryEmail");
        QTest::addColumn<bool>("hasDevices");
        QTest::addColumn<bool>("hasFreePlan");

        // A default-constructed QDateTime is invalid, which the test slot reads as "no expiry
        // expected".
        const QDateTime none;
        QTest::newRow("empty object") << QByteArray("{}") << none << false << false << false;
        // Noon at +02:00 is 10:00 UTC. QDateTime compares instants, so the row holds whichever
        // offset the parsed value keeps.
        QTest::newRow("expireAt with offset")
            << QByteArray(R"({"expireAt":"2025-03-01T12:00:00+02:00"})")
            << utc("2025-03-01T10:00:00Z") << false << false << false;
        // QDateTime stores milliseconds, so .123456 s is expected back as .123 s.
        QTest::newRow("expireAt with microseconds")
            << QByteArray(R"({"expireAt":"2025-03-01T12:00:00.123456Z"})")
            << utc("2025-03-01T12:00:00.123Z") << false << false << false;
        QTest::newRow("expireAt not a time")
            << QByteArray(R"({"expireAt":"soon"})") << none << false << false << false;
        // A number that could pass for seconds since the epoch is still not accepted as a time.
        QTest::newRow("expireAt a number")
            << QByteArray(R"({"expireAt":1700000000})") << none << false << false << false;
        QTest::newRow("expireAt null")
            << QByteArray(R"({"expireAt":null})") << none << false << false << false;
        QTest::newRow("recovery email")
            << QByteArray(R"({"hasRecoveryEmail":true})") << none << true << false << false;
        QTest::newRow("recovery email null")
            << QByteArray(R"({"hasRecoveryEmail":null})") << none << false << false << false;
        // An empty object is enough to make the section present; meDevices_data lists the defaults
        // its fields then take.
        QTest::newRow("devices object")
            << QByteArray(R"({"devices":{}})") << none << false << true << false;
        QTest::newRow("devices not an object")
            << QByteArray(R"({"devices":[1,2]})") << none << false << false << false;
        QTest::newRow("devices text")
            << QByteArray(R"({"devices":"3"})") << none << false << false << false;
        QTest::newRow("free plan object")
            << QByteArray(R"({"freePlan":{}})") << none << false << false << true;
        QTest::newRow("free plan not an object")
            << QByteArray(R"({"freePlan":true})") << none << false << false << false;
    }

    void meOptionalFields() {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, expireAt);
        QFETCH(bool, hasRecoveryEmail);
        QFETCH(bool, hasDevices);
        QFETCH(bool, hasFreePlan);

        const Me me = Me::fromJson(jsonObject(json));
        // Presence is compared first because a failed QCOMPARE ends the test function, so the
        // dereference below is reached only when there is a value.
        QCOMPARE(me.expireAt.has_value(), expireAt.isValid());
        if (expireAt.isValid()) {
            QCOMPARE(*me.expireAt, expireAt);
        }
        QCOMPARE(me.hasRecoveryEmail, hasRecoveryEmail);
        QCOMPARE(me.devices.has_value(), hasDevices);
        QCOMPARE(me.freePlan.has_value(), hasFreePlan);
    }

    // Values are not coerced in these fields: "2" is not taken for 2, 1 is not taken for true, and
    // a limit of 2.5 is neither rounded nor cut.
    void malformedMe_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("status a number") << QByteArray(R"({"status":1})");
        QTest::newRow("status an object") << QByteArray(R"({"status":{}})");
        QTest::newRow("recovery email a text") << QByteArray(R"({"hasRecoveryEmail":"yes"})");
        QTest::newRow("device count a text") << QByteArray(R"({"devices":{"count":"2"}})");
        QTest::newRow("device limit a fraction") << QByteArray(R"({"devices":{"limit":2.5}})");
        QTest::newRow("registered a number")
            << QByteArray(R"({"devices":{"thisDeviceRegistered":1}})");
        QTest::newRow("free plan active a text") << QByteArray(R"({"freePlan":{"active":"true"}})");
        QTest::newRow("byte limit a text") << QByteArray(R"({"freePlan":{"byteLimit":"10"}})");
    }

    void malformedMe() {
        QFETCH(QByteArray, json);
        // jsonObject runs inside the checked expression too, so the rows need well-formed JSON for
        // the exception to tell something about Me::fromJson.
        QVERIFY_THROWS_EXCEPTION(MalformedReplyException, Me::fromJson(jsonObject(json)));
    }

    // The JSON here is the inner devices object, which meDevices wraps. Missing and null fields
    // give a count of 0 and a limit of 5. thisDeviceRegistered has three states: no value when the
    // reply is silent, which differs from an explicit false.
    void meDevices_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<bool>>("thisDeviceRegistered");

        QTest::newRow("empty") << QByteArray("{}") << 0 << 5 << std::optional<bool>();
        QTest::newRow("nulls") << QByteArray(
                                      R"({"count":null,"limit":null,"thisDeviceRegistered":null})")
                               << 0 << 5 << std::optional<bool>();
        QTest::newRow("full") << QByteArray(
                                     R"({"count":3,"limit":10,"thisDeviceRegistered":false})")
                              << 3 << 10 << std::optional<bool>(false);
        QTest::newRow("registered") << QByteArray(R"({"thisDeviceRegistered":true})") << 0 << 5
                                    << std::optional<bool>(true);
    }

    void meDevices() {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(std::optional<bool>, thisDeviceRegistered);

        const Me me = Me::fromJson(QJsonObject{{QStringLiteral("devices"), jsonObject(json)}});
        // Guards the arrow accesses below: the test function ends here if the section was dropped.
        QVERIFY(me.devices.has_value());
        QCOMPARE(me.devices->count, count);
        QCOMPARE(me.devices->limit, limit);
        QCOMPARE(me.devices->thisDeviceRegistered, thisDeviceRegistered);
    }

    void freePlanFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QDateTime>("periodEnd");
        QTest::addColumn<qint64>("byteLimit");
        QTest::addColumn<qint64>("bytesUsed");

        // The casts are needed because a row's values must have exactly the column's type, and a
        // plain 0 is an int.
        QTest::newRow("empty") << QByteArray("{}") << false << epoch << qint64(0) << qint64(0);
        // The byte counts, 10 GiB and 5 GiB, are above 2147483647, so reading them through a
        // 32-bit int would fail this row.
        QTest::newRow("full")
            << QByteArray(
                   R"({"active":true,"periodEnd":"2025-04-01T00:00:00Z","byteLimit":10737418240,"bytesUsed":5368709120})")
            << true << utc("2025-04-01T00:00:00Z") << qint64(10737418240) << qint64(5368709120);
        QTest::newRow("period end not a time") << QByteArray(R"({"periodEnd":"next month"})")
                                               << false << epoch << qint64(0) << qint64(0);
        QTest::newRow("period end a number") << QByteArray(R"({"periodEnd":1700000000})") << false
                                             << epoch << qint64(0) << qint64(0);
    }

    void freePlanFields() {
        QFETCH(QByteArray, json);
        QFETCH(bool, active);
        QFETCH(QDateTime, periodEnd);
        QFETCH(qint64, byteLimit);
        QFETCH(qint64, bytesUsed);

        const Me me = Me::fromJson(QJsonObject{{QStringLiteral("freePlan"), jsonObject(json)}});
        QVERIFY(me.freePlan.has_value());
        QCOMPARE(me.freePlan->active, active);
        QCOMPARE(me.freePlan->periodEnd, periodEnd);
        QCOMPARE(me.freePlan->byteLimit, byteLimit);
        QCOMPARE(me.freePlan->bytesUsed, bytesUsed);
    }

    // In these rows a plan is renewable when now is later than periodEnd, and exhausted when it is
    // inactive while its period has not ended. Both are false for an active plan whose period
    // still runs.
    void freePlanPeriod_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("renewable");
        QTest::addColumn<bool>("exhausted");

        // A fixed moment handed to the plan, so the results do not depend on the machine's clock.
        const QDateTime now = utc("2025-03-15T12:00:00Z");
        QTest::newRow("no period end: ended at the epoch")
            << QByteArray("{}") << now << true << false;
        QTest::newRow("inactive, period still running")
            << QByteArray(R"({"active":false,"periodEnd":"2025-04-01T00:00:00Z"})") << now << false
            << true;
        QTest::newRow("active, period still running")
            << QByteArray(R"({"active":true,"periodEnd":"2025-04-01T00:00:00Z"})") << now << false
            << false;
        QTest::newRow("period over")
            << QByteArray(R"({"active":false,"periodEnd":"2025-03-01T00:00:00Z"})") << now << true
            << false;
        // The boundary: now equals periodEnd, which is not later than it, so the period still
        // counts as running and the inactive plan is exhausted.
        QTest::newRow("at the very end: not after it")
            << QByteArray(R"({"active":false,"periodEnd":"2025-03-15T12:00:00Z"})") << now << false
            << true;
        // 13:30 at +02:00 is 11:30 UTC, half an hour before now, so the period is over. Comparing
        // the written hours, 13:30 with 12:00, would wrongly say it still runs.
        QTest::newRow("compared as instants across offsets")
            << QByteArray(R"({"active":false,"periodEnd":"2025-03-15T13:30:00+02:00"})") << now
            << true << false;
    }

    void freePlanPeriod() {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, now);
        QFETCH(bool, renewable);
        QFETCH(bool, exhausted);

        const MeFreePlan plan = MeFreePlan::fromJson(jsonObject(json), QStringLiteral("freePlan"));
        QCOMPARE(plan.renewable(now), renewable);
        QCOMPARE(plan.exhausted(now), exhausted);
    }

    // Either an ACTIVE status or an active free plan is enough. An expired account is therefore
    // entitled through its plan, and an inactive plan adds nothing.
    void entitled_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("entitled");

        QTest::newRow("active") << QByteArray(R"({"status":"ACTIVE"})") << true;
        QTest::newRow("expired with active free plan")
            << QByteArray(R"({"status":"EXPIRED","freePlan":{"active":true}})") << true;
        QTest::newRow("expired with inactive free plan")
            << QByteArray(R"({"status":"EXPIRED","freePlan":{"active":false}})") << false;
        QTest::newRow("none without free plan") << QByteArray(R"({"status":"NONE"})") << false;
        QTest::newRow("disabled") << QByteArray(R"({"status":"DISABLED"})") << false;
        // Without a status key the status is unknown, yet the active plan alone entitles the user.
        QTest::newRow("unknown with active free plan")
            << QByteArray(R"({"freePlan":{"active":true}})") << true;
    }

    void entitled() {
        QFETCH(QByteArray, json);
        QFETCH(bool, entitled);
        QCOMPARE(Me::fromJson(jsonObject(json)).entitled(), entitled);
    }

    // resendAfterSec falls back to 60 when it is absent or null. ttlSec appears in the full row,
    // but no column compares it.
    void otpStart_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("requestId");
        QTest::addColumn<int>("resendAfterSec");

        QTest::newRow("full") << QByteArray(
                                     R"({"requestId":"r-1","resendAfterSec":30,"ttlSec":600})")
                              << QStringLiteral("r-1") << 30;
        QTest::newRow("no resend time")
            << QByteArray(R"({"requestId":"r-2"})") << QStringLiteral("r-2") << 60;
        QTest::newRow("null resend time")
            << QByteArray(R"({"requestId":"r-3","resendAfterSec":null})") << QStringLiteral("r-3")
            << 60;
    }

    void otpStart() {
        QFETCH(QByteArray, json);
        QFETCH(QString, requestId);
        QFETCH(int, resendAfterSec);

        const OtpStart start = OtpStart::fromJson(jsonObject(json));
        QCOMPARE(start.requestId, requestId);
        QCOMPARE(start.resendAfterSec, resendAfterSec);
    }

    // requestId has no default: leaving it out throws, and a number is not turned into text. A
    // resend time may be null but not the text "30".
    void malformedOtpStart_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("no request id") << QByteArray(R"({"resendAfterSec":30})");
        QTest::newRow("request id a number") << QByteArray(R"({"requestId":7})");
        QTest::newRow("resend time a text")
            << QByteArray(R"({"requestId":"r","resendAfterSec":"30"})");
    }

    void malformedOtpStart() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(MalformedReplyException, OtpStart::fromJson(jsonObject(json)));
    }
};

// These tests only parse and compare values, so a core application without a display is enough.
// The moc include has to follow the class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(AccountModelsTest)
#include "tst_account_models.moc"
