/*
 * Checks how JSON replies become the app's value types and how a country code becomes a flag. Qt
 * Test runs the function with the _data suffix first and then its namesake once per row, so the
 * column names and types there have to match the QFETCH lines. Rows that parse are compared field
 * by field, while malformed ones have to throw MalformedReplyException. The rows share no state,
 * so they can run singly or in any order.
 */
#include <QTest>

#include "api/bff_exceptions.h"
#include "api/service_models.h"
#include "support/json_text.h"

namespace {

// The text needs a Z or an offset: without one Qt reads it as local time, and the expected value
// would shift with the machine's time zone. Text that cannot be parsed gives an invalid QDateTime
// instead of stopping the test here.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Works on UCS-4, so a surrogate pair counts as one point: the flag for DE is four UTF-16 units
// but gives "U+1F1E9 U+1F1EA". A failed comparison then prints readable numbers instead of emoji.
// Hex is padded to at least four digits, longer values are not cut, and an empty text gives an
// empty string.
QString codePoints(const QString& text) {
    QStringList points;
    for (const char32_t point : text.toUcs4()) {
        points.append(QStringLiteral("U+%1")
                          .arg(static_cast<uint>(point), 4, 16, QLatin1Char('0'))
                          .toUpper());
    }
    return points.join(QLatin1Char(' '));
}

}  // namespace

class ServiceModelsTest : public QObject {
    Q_OBJECT

private slots:
    void flagEmoji_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expectedCodePoints");

        const QString globe = QStringLiteral("U+1F310");
        // Each letter is moved by its distance from A onto the regional indicators, which start at
        // U+1F1E6: D is 3 further, giving U+1F1E9, and E is 4 further, giving U+1F1EA.
        QTest::newRow("DE") << QStringLiteral("DE") << QStringLiteral("U+1F1E9 U+1F1EA");
        QTest::newRow("US") << QStringLiteral("US") << QStringLiteral("U+1F1FA U+1F1F8");
        // The two limits of the range: A adds 0 and stays at U+1F1E6, Z adds 25 and ends at
        // U+1F1FF. An off-by-one in a bounds check would show here.
        QTest::newRow("AZ: both ends") << QStringLiteral("AZ") << QStringLiteral("U+1F1E6 U+1F1FF");
        // Lower case is not folded to capitals; the code counts as unknown and the globe is the
        // answer.
        QTest::newRow("lower case") << QStringLiteral("de") << globe;
        QTest::newRow("mixed case") << QStringLiteral("De") << globe;
        QTest::newRow("three letters") << QStringLiteral("DEU") << globe;
        QTest::newRow("one letter") << QStringLiteral("D") << globe;
        QTest::newRow("empty") << QString() << globe;
        QTest::newRow("digits") << QStringLiteral("12") << globe;
        // Two capital letters by Unicode rules but outside A to Z, so testing only the length and
        // the letter case would let them through and compute a meaningless code point.
        QTest::newRow("non-ASCII capitals") << QStringLiteral("ÄÖ") << globe;
        // The space is not trimmed away: three characters are no country code, even with a valid
        // one inside.
        QTest::newRow("padded") << QStringLiteral(" DE") << globe;
    }

    void flagEmoji() {
        QFETCH(QString, country);
        QFETCH(QString, expectedCodePoints);
        const ServerInfo server{.id = QStringLiteral("x"), .country = country};
        QCOMPARE(codePoints(server.flagEmoji()), expectedCodePoints);
    }

    void serverInfo_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("protocols");

        QTest::newRow("full")
            << QByteArray(
                   R"({"id":"de-fra","country":"DE","city":"Frankfurt","protocols":["vless","hy2"]})")
            << QStringLiteral("de-fra") << QStringLiteral("DE") << QStringLiteral("Frankfurt")
            << QStringList{QStringLiteral("vless"), QStringLiteral("hy2")};
        // The id alone is enough. QCOMPARE treats a null QString and an empty one as equal, so
        // these rows do not fix which of the two a missing text becomes.
        QTest::newRow("only id") << QByteArray(R"({"id":"x"})") << QStringLiteral("x") << QString()
                                 << QString() << QStringList();
        // An explicit JSON null has to read the same as a field that is absent.
        QTest::newRow("nulls") << QByteArray(
                                      R"({"id":"x","country":null,"city":null,"protocols":null})")
                               << QStringLiteral("x") << QString() << QString() << QStringList();
    }

    void serverInfo() {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, country);
        QFETCH(QString, city);
        QFETCH(QStringList, protocols);

        const ServerInfo server =
            ServerInfo::fromJson(jsonObject(json), QStringLiteral("servers[0]"));
        QCOMPARE(server.id, id);
        QCOMPARE(server.country, country);
        QCOMPARE(server.city, city);
        QCOMPARE(server.protocols, protocols);
    }

    void malformedServerInfo_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("no id") << QByteArray(R"({"country":"DE"})");
        // A number is not converted to text, not even for an id.
        QTest::newRow("numeric id") << QByteArray(R"({"id":5})");
        QTest::newRow("protocols not a list") << QByteArray(R"({"id":"x","protocols":"vless"})");
        // One bad element refuses the whole server; it is not dropped while "vless" is kept.
        QTest::newRow("protocol not a text") << QByteArray(R"({"id":"x","protocols":["vless",1]})");
        QTest::newRow("country a number") << QByteArray(R"({"id":"x","country":49})");
    }

    void malformedServerInfo() {
        QFETCH(QByteArray, json);
        // Another exception type fails the row as well, so a failure inside jsonObject() would not
        // pass for a malformed server unless it had this very type.
        QVERIFY_THROWS_EXCEPTION(MalformedReplyException,
                                 ServerInfo::fromJson(jsonObject(json), QStringLiteral("s")));
    }

    void devicesResponse_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("deviceCount");
        QTest::addColumn<int>("limit");

        // Both fields are optional: a missing list means no devices, and a missing limit falls
        // back to 5.
        QTest::newRow("empty object: no devices, limit 5") << QByteArray("{}") << 0 << 5;
        QTest::newRow("null list") << QByteArray(R"({"devices":null,"limit":null})") << 0 << 5;
        // The limit of 3 differs from the default of 5, which proves that it is read from the
        // reply. The second device leaves out thisDevice, so that field must be optional too.
        QTest::newRow("two devices")
            << QByteArray(
                   R"({"limit":3,"devices":[)"
                   R"({"id":"a","name":"Laptop","createdAt":"2025-01-01T00:00:00Z","lastSeenAt":"2025-02-01T00:00:00Z","thisDevice":true},)"
                   R"({"id":"b","name":"Desk","createdAt":"2025-01-02T00:00:00Z","lastSeenAt":"2025-02-02T00:00:00Z"}]})")
            << 2 << 3;
    }

    void devicesResponse() {
        QFETCH(QByteArray, json);
        QFETCH(int, deviceCount);
        QFETCH(int, limit);

        const DevicesResponse response = DevicesResponse::fromJson(jsonObject(json));
        QCOMPARE(response.devices.size(), deviceCount);
        QCOMPARE(response.limit, limit);
    }

    // The reply lists b before a, although both the id and the creation time would sort a first,
    // so any sorting on the way breaks this test.
    void deviceInfoKeepsOrderAndFields() {
        // Moc cannot read raw strings across lines (nor with "//" inside), so replies are
        // pieced together or escaped.
        const DevicesResponse response = DevicesResponse::fromJson(jsonObject(
            R"({"devices":[)"
            R"({"id":"b","name":"Desk","createdAt":"2025-01-02T00:00:00Z","lastSeenAt":"2025-02-02T10:00:00+01:00"},)"
            R"({"id":"a","name":"Laptop","createdAt":"2025-01-01T00:00:00.5Z","lastSeenAt":"2025-02-01T00:00:00Z","thisDevice":true}]})"));
        // A failed QCOMPARE leaves the test function, so a list that is too short does not get as
        // far as at(1).
        QCOMPARE(response.devices.size(), 2);
        // The reply gives 10:00 at an offset of +01:00, which is 09:00 in UTC. The missing
        // thisDevice has to come out as false.
        const DeviceInfo expectedFirst{.id = QStringLiteral("b"),
                                       .name = QStringLiteral("Desk"),
                                       .createdAt = utc("2025-01-02T00:00:00Z"),
                                       .lastSeenAt = utc("2025-02-02T09:00:00Z"),
                                       .thisDevice = false};
        // The fraction ".5" is half a second, thus 500 milliseconds and not 5.
        const DeviceInfo expectedSecond{.id = QStringLiteral("a"),
                                        .name = QStringLiteral("Laptop"),
                                        .createdAt = utc("2025-01-01T00:00:00.500Z"),
                                        .lastSeenAt = utc("2025-02-01T00:00:00Z"),
                                        .thisDevice = true};
        QVERIFY(response.devices.at(0) == expectedFirst);
        QVERIFY(response.devices.at(1) == expectedSecond);
    }

    void malformedDevices_data() {
        QTest::addColumn<QByteArray>("json");

        // A complete, valid device. It is used where the fault lies outside the device, so that
        // nothing else in the reply can be the reason for the refusal.
        const char* base =
            R"({"id":"a","name":"n","createdAt":"2025-01-01T00:00:00Z","lastSeenAt":"2025-01-01T00:00:00Z"})";
        QTest::newRow("no name") << QByteArray(
            R"({"devices":[{"id":"a","createdAt":"2025-01-01T00:00:00Z","lastSeenAt":"2025-01-01T00:00:00Z"}]})");
        QTest::newRow("created at not a time") << QByteArray(
            R"({"devices":[{"id":"a","name":"n","createdAt":"yesterday","lastSeenAt":"2025-01-01T00:00:00Z"}]})");
        QTest::newRow("last seen missing") << QByteArray(
            R"({"devices":[{"id":"a","name":"n","createdAt":"2025-01-01T00:00:00Z"}]})");
        QTest::newRow("device not an object") << QByteArray(R"({"devices":["a"]})");
        // An empty object is not taken for an empty list, whereas null is.
        QTest::newRow("devices not a list") << QByteArray(R"({"devices":{}})");
        // Joined, this reads {"limit":"5","devices":[ followed by the valid device and ]}, so the
        // limit given as text is the one thing wrong.
        QTest::newRow("limit a text") << (QByteArray(R"({"limit":"5","devices":[)") + base + "]}");
    }

    void malformedDevices() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(MalformedReplyException,
                                 DevicesResponse::fromJson(jsonObject(json)));
    }

    void appUpdateInfo_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("buildNumber");
        QTest::addColumn<QString>("apkPath");
        QTest::addColumn<QString>("zsyncPath");  // null: none
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<int>("minSupportedBuild");

        // The digest ABCDEF0123 comes out as abcdef0123, so later comparisons need not care about
        // letter case. Without minSupportedBuild the value is 1.
        QTest::newRow("minimal: default minimum, digest lower-cased")
            << QByteArray(
                   R"({"version":"1.0.4","buildNumber":8,"apkPath":"/downloads/zemora-1.0.4.exe","sha256":"ABCDEF0123"})")
            << QStringLiteral("1.0.4") << 8 << QStringLiteral("/downloads/zemora-1.0.4.exe")
            << QString() << QStringLiteral("abcdef0123") << 1;
        // The path may be a full address and is kept as it came. The sizeBytes field has no column
        // here; the row shows only that its presence does not make the reply fail.
        QTest::newRow("full")
            << QByteArray(
                   "{\"version\":\"2.0.0\",\"buildNumber\":20,\"apkPath\":\"https://cdn.example/"
                   "z.exe\",\"zsyncPath\":\"/"
                   "z.zsync\",\"sha256\":\"aa\",\"minSupportedBuild\":12,\"sizeBytes\":1024}")
            << QStringLiteral("2.0.0") << 20 << QStringLiteral("https://cdn.example/z.exe")
            << QStringLiteral("/z.zsync") << QStringLiteral("aa") << 12;
        QTest::newRow("null optionals")
            << QByteArray(
                   R"({"version":"1","buildNumber":1,"apkPath":"/a","sha256":"b","zsyncPath":null,"minSupportedBuild":null})")
            << QStringLiteral("1") << 1 << QStringLiteral("/a") << QString() << QStringLiteral("b")
            << 1;
    }

    void appUpdateInfo() {
        QFETCH(QByteArray, json);
        QFETCH(QString, version);
        QFETCH(int, buildNumber);
        QFETCH(QString, apkPath);
        QFETCH(QString, zsyncPath);
        QFETCH(QString, sha256);
        QFETCH(int, minSupportedBuild);

        const AppUpdateInfo info = AppUpdateInfo::fromJson(jsonObject(json));
        QCOMPARE(info.version, version);
        QCOMPARE(info.buildNumber, buildNumber);
        QCOMPARE(info.apkPath, apkPath);
        // The null QString in the column stands for an empty optional. Presence is compared first,
        // so an unexpected path and a missing one both fail here, before the value is looked at.
        QCOMPARE(info.zsyncPath.has_value(), !zsyncPath.isNull());
        // Dereferencing an empty optional is undefined behaviour, so the rows without a path must
        // not reach the comparison.
        if (info.zsyncPath) {
            QCOMPARE(*info.zsyncPath, zsyncPath);
        }
        QCOMPARE(info.sha256, sha256);
        QCOMPARE(info.minSupportedBuild, minSupportedBuild);
    }

    void malformedAppUpdateInfo_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("no version")
            << QByteArray(R"({"buildNumber":8,"apkPath":"/a","sha256":"b"})");
        // The text "8" is refused rather than converted to a number.
        QTest::newRow("build number a text")
            << QByteArray(R"({"version":"1","buildNumber":"8","apkPath":"/a","sha256":"b"})");
        QTest::newRow("no path") << QByteArray(R"({"version":"1","buildNumber":8,"sha256":"b"})");
        QTest::newRow("no digest")
            << QByteArray(R"({"version":"1","buildNumber":8,"apkPath":"/a"})");
    }

    void malformedAppUpdateInfo() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(MalformedReplyException,
                                 AppUpdateInfo::fromJson(jsonObject(json)));
    }

    void freePlanStart_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QUrl>("link");  // invalid: malformed

        QTest::newRow("bot link")
            << QByteArray(
                   "{\"link\":\"https://t.me/"
                   "zemora_bot?start=abc\",\"expiresAt\":\"2025-01-01T00:00:00Z\"}")
            << QUrl(QStringLiteral("https://t.me/zemora_bot?start=abc"));
        QTest::newRow("no link") << QByteArray(R"({"expiresAt":"2025-01-01T00:00:00Z"})") << QUrl();
        QTest::newRow("link a number") << QByteArray(R"({"link":5})") << QUrl();
        // The space inside the host makes the address invalid: being a JSON text is not enough for
        // a link.
        QTest::newRow("link not an address")
            << QByteArray("{\"link\":\"http://exa mple.org\"}") << QUrl();
    }

    void freePlanStart() {
        QFETCH(QByteArray, json);
        QFETCH(QUrl, link);
        // An invalid QUrl marks the rows that must be refused. The return below is needed because
        // parsing once more would throw out of the test.
        if (!link.isValid()) {
            QVERIFY_THROWS_EXCEPTION(MalformedReplyException,
                                     FreePlanStart::fromJson(jsonObject(json)));
            return;
        }
        QCOMPARE(FreePlanStart::fromJson(jsonObject(json)).link, link);
    }

    void redeemOutcome_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("months");  // -1: malformed

        QTest::newRow("months and me")
            << QByteArray(R"({"months":3,"me":{"status":"ACTIVE"}})") << 3;
        // Neither the months nor the status has a default: a redeemed code is reported with both
        // or refused.
        QTest::newRow("no me") << QByteArray(R"({"months":3})") << -1;
        QTest::newRow("me not an object") << QByteArray(R"({"months":3,"me":"ACTIVE"})") << -1;
        QTest::newRow("no months") << QByteArray(R"({"me":{}})") << -1;
    }

    void redeemOutcome() {
        QFETCH(QByteArray, json);
        QFETCH(int, months);
        if (months < 0) {
            QVERIFY_THROWS_EXCEPTION(MalformedReplyException,
                                     RedeemOutcome::fromJson(jsonObject(json)));
            return;
        }
        const RedeemOutcome outcome = RedeemOutcome::fromJson(jsonObject(json));
        QCOMPARE(outcome.months, months);
        // The single row that parses carries "ACTIVE", so the expected status can be fixed here
        // instead of having a column.
        QCOMPARE(outcome.me.status, SubscriptionStatus::active);
    }
};

// Provides a main() with a QCoreApplication, so no display is needed. The generated moc file has
// to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(ServiceModelsTest)
#include "tst_service_models.moc"
