// The backend client's rules that need no server: the wait of a throttled reply, the
// meaning of a conflict, the device id, how reply bodies are decoded, the size of a
// download, and the text forms of the failures.

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "api/bff_client.h"
#include "api/bff_http_error.h"
#include "api/download_total.h"

// Checks plain functions and value types of the client with literal inputs. Most cases are tables:
// QtTest runs the slot ending in _data first, then the slot of the same name once for each row,
// which fetches its columns by name and type. The throttling rows start from raw bytes and pass
// through the body decoder, so they test decoding and interpretation together. The cases share no
// state and can run in any order.
class BffClientRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The rows expect retryAfterSec when it is a whole number, then resendAfterSec, and 60 seconds
    // when neither gives one.
    void retryAfter_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("seconds");

        const QByteArray json = "application/json";
        QTest::newRow("retryAfterSec wins")
            << QByteArray(R"({"retryAfterSec":10,"resendAfterSec":30})") << json << 10;
        QTest::newRow("resendAfterSec alone")
            << QByteArray(R"({"resendAfterSec":30})") << json << 30;
        // A null counts as absent, so the second field is still read: the result is 30, not the
        // default 60.
        QTest::newRow("null retryAfterSec falls to resendAfterSec")
            << QByteArray(R"({"retryAfterSec":null,"resendAfterSec":30})") << json << 30;
        QTest::newRow("null retryAfterSec alone")
            << QByteArray(R"({"retryAfterSec":null})") << json << 60;
        // Zero is a value, not a missing one. A fallback that tested for "greater than 0" would
        // turn this row into 60.
        QTest::newRow("zero") << QByteArray(R"({"retryAfterSec":0})") << json << 0;
        QTest::newRow("empty object") << QByteArray("{}") << json << 60;
        QTest::newRow("text value") << QByteArray(R"({"retryAfterSec":"10"})") << json << 60;
        // A fraction is neither cut to 1 nor rounded to 2; it counts as absent.
        QTest::newRow("fraction") << QByteArray(R"({"retryAfterSec":1.5})") << json << 60;
        QTest::newRow("plain-text body")
            << QByteArray("slow down") << QByteArray("text/plain") << 60;
        QTest::newRow("empty body") << QByteArray() << json << 60;
        // Valid JSON, but with no named fields: the 10 inside the list must not be taken for the
        // wait.
        QTest::newRow("list body") << QByteArray("[10]") << json << 60;
    }

    void retryAfter() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, seconds);
        QCOMPARE(BffClient::retryAfter(BffResponse::decodeBody(body, contentType)), seconds);
    }

    // The table has no column for the expected result because the body must not influence it. The
    // rows include another reason and a null body to prove that.
    void conflictIsAlwaysDeviceNotRegistered_data() {
        QTest::addColumn<QJsonValue>("body");

        QTest::newRow("reason in message") << QJsonValue(
            QJsonObject{{QStringLiteral("message"), QStringLiteral("device_not_registered")}});
        QTest::newRow("reason in reason") << QJsonValue(
            QJsonObject{{QStringLiteral("reason"), QStringLiteral("device_not_registered")}});
        QTest::newRow("plain-text reason") << QJsonValue(QStringLiteral("device_not_registered"));
        QTest::newRow("other reason") << QJsonValue(
            QJsonObject{{QStringLiteral("reason"), QStringLiteral("something_else")}});
        QTest::newRow("no body") << QJsonValue(QJsonValue::Null);
    }

    void conflictIsAlwaysDeviceNotRegistered() {
        QFETCH(QJsonValue, body);
        const DeviceNotRegisteredException conflict = BffClient::conflict(body);
        QCOMPARE(QString::fromUtf8(conflict.what()),
                 QStringLiteral("DeviceNotRegisteredException"));
    }

    void deviceIdFormat() {
        // The form of a random UUID in lower case: 4 is its version digit, and 8, 9, a and b are
        // the hex digits whose top two bits are 10. "$" would also match before a final newline,
        // which the size check below rules out.
        static const QRegularExpression form(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        // Can only collect 8, 9, a and b, since the pattern admits no other digit here. With 2000
        // even draws the chance of missing one is about 4 × 0.75^2000, so expecting all four does
        // not make the test unsteady.
        QSet<QChar> variants;
        for (int round = 0; round < 2000; ++round) {
            const QString id = BffClient::newDeviceId();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            // Positions counted from 1: "-" at 9, 14, 19, 24; "4" at 15; the variant at 20.
            QCOMPARE(id.size(), 36);
            QCOMPARE(id.at(8), QLatin1Char('-'));
            QCOMPARE(id.at(13), QLatin1Char('-'));
            QCOMPARE(id.at(18), QLatin1Char('-'));
            QCOMPARE(id.at(23), QLatin1Char('-'));
            QCOMPARE(id.at(14), QLatin1Char('4'));
            seen.insert(id);
            variants.insert(id.at(19));
        }
        // An id has 122 random bits, so a repeat within 2000 draws points to a broken random
        // source, not to chance.
        QCOMPARE(seen.size(), 2000);
        // The two free bits of the variant digit are random too.
        QCOMPARE(variants.size(), 4);
    }

    // The content type decides whether JSON is tried at all; when parsing fails, the body is kept
    // as text instead of being dropped.
    void decodeBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QJsonValue>("decoded");

        QTest::newRow("object") << QByteArray(R"({"a":1})") << QByteArray("application/json")
                                << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}});
        QTest::newRow("json with charset")
            << QByteArray("[1]") << QByteArray("application/json; charset=utf-8")
            << QJsonValue(QJsonArray{1});
        QTest::newRow("problem+json")
            << QByteArray(R"({"a":1})") << QByteArray("application/problem+json")
            << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}});
        // A JSON value need not be an object or a list. The quotes go away, so the result equals
        // the plain-text reason in the conflict table.
        QTest::newRow("bare json text")
            << QByteArray(R"("device_not_registered")") << QByteArray("application/json")
            << QJsonValue(QStringLiteral("device_not_registered"));
        QTest::newRow("bare json number")
            << QByteArray("42") << QByteArray("application/json") << QJsonValue(42);
        QTest::newRow("no content type, json")
            << QByteArray("{}") << QByteArray() << QJsonValue(QJsonObject{});
        // The same bytes as the row for the bare number, but the type says text, so the result is
        // the string "42" and not the number 42.
        QTest::newRow("plain text stays text")
            << QByteArray("42") << QByteArray("text/plain") << QJsonValue(QStringLiteral("42"));
        QTest::newRow("invalid json stays text")
            << QByteArray("{oops") << QByteArray("application/json")
            << QJsonValue(QStringLiteral("{oops"));
        // A decoder that wraps a bare value in brackets to parse it would read this as the list
        // [1,2]. It has to notice that more than one value came out and keep the text.
        QTest::newRow("two values stay text") << QByteArray("1,2") << QByteArray("application/json")
                                              << QJsonValue(QStringLiteral("1,2"));
        // Empty input is not valid JSON either, yet it gives null and not an empty string, unlike
        // the invalid body above.
        QTest::newRow("empty body is null")
            << QByteArray() << QByteArray("application/json") << QJsonValue(QJsonValue::Null);
    }

    void decodeBody() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QJsonValue, decoded);
        QCOMPARE(BffResponse::decodeBody(body, contentType), decoded);
    }

    // A total of -1 means unknown. Content-Length counts the bytes as sent, so for a compressed
    // body it says nothing about the unpacked size: 1000 bytes of gzip may unpack to 5000, and
    // progress would run past its end.
    void downloadTotal_data() {
        QTest::addColumn<QByteArray>("contentLength");
        QTest::addColumn<QByteArray>("contentEncoding");
        QTest::addColumn<qint64>("total");

        // The casts matter: QtTest checks each cell against the type of its column at run time,
        // and a plain int does not match qint64.
        QTest::newRow("length") << QByteArray("1048576") << QByteArray() << qint64(1048576);
        QTest::newRow("no length") << QByteArray() << QByteArray() << qint64(-1);
        QTest::newRow("gzip") << QByteArray("1000") << QByteArray("gzip") << qint64(-1);
        QTest::newRow("deflate") << QByteArray("1000") << QByteArray("deflate") << qint64(-1);
        QTest::newRow("compress") << QByteArray("1000") << QByteArray("compress") << qint64(-1);
        QTest::newRow("encoding names ignore case")
            << QByteArray("1000") << QByteArray("GZip") << qint64(-1);
        QTest::newRow("identity") << QByteArray("1000") << QByteArray("identity") << qint64(1000);
        // QByteArray's number conversion returns 0 on failure, so the result must come from its
        // success flag; otherwise this row would give 0.
        QTest::newRow("garbage length") << QByteArray("lots") << QByteArray() << qint64(-1);
    }

    void downloadTotal() {
        QFETCH(QByteArray, contentLength);
        QFETCH(QByteArray, contentEncoding);
        QFETCH(qint64, total);
        QCOMPARE(expectedDownloadTotal(contentLength, contentEncoding), total);
    }

    // The screens and the VPN state show these texts unchanged.
    void textForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Taking the base class by reference keeps what() virtual, so the derived text is
        // returned. The text is copied into the QString while the temporary exception still
        // exists. It is read as UTF-8 because the cut text ends in "…".
        const auto text = [](const std::exception& error) {
            return QString::fromUtf8(error.what());
        };
        QTest::newRow("throttled") << text(ThrottledException(7))
                                   << QStringLiteral("ThrottledException(retryAfterSec: 7)");
        QTest::newRow("otp throttled")
            << text(OtpThrottledException(30))
            << QStringLiteral("OtpThrottledException(retryAfterSec: 30)");
        QTest::newRow("invalid code") << text(OtpInvalidCodeException(2))
                                      << QStringLiteral("OtpInvalidCodeException(attemptsLeft: 2)");
        QTest::newRow("plain") << text(NoNodesAvailableException())
                               << QStringLiteral("NoNodesAvailableException");
        QTest::newRow("storage")
            << text(SecureStorageUnavailableException(QStringLiteral("AccessDenied")))
            << QStringLiteral("SecureStorageUnavailableException: AccessDenied");
        QTest::newRow("http with body")
            << text(BffHttpError(500,
                                 QJsonObject{{QStringLiteral("error"), QStringLiteral("boom")}}))
            << QStringLiteral(R"(BffHttpError(500): {"error":"boom"})");
        QTest::newRow("http without body") << text(BffHttpError(502, QJsonValue(QJsonValue::Null)))
                                           << QStringLiteral("BffHttpError(502)");
        // 300 characters become 200 and an ellipsis, 201 in all.
        QTest::newRow("http long text body cut")
            << text(BffHttpError(500, QJsonValue(QString(300, QLatin1Char('x')))))
            << QStringLiteral("BffHttpError(500): ") + QString(200, QLatin1Char('x')) +
                   QStringLiteral("…");
        QTest::newRow("no reply") << text(BffHttpError(QStringLiteral("Connection refused")))
                                  << QStringLiteral("BffHttpError: Connection refused");
    }

    void textForms() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // The text form may cut the body, so code that needs a value from it, such as the limit here,
    // reads body(). Without a reply both accessors are empty, which tells a failed connection from
    // an answer with an error status.
    void httpErrorCarriesStatusAndBody() {
        const QJsonValue body(QJsonObject{{QStringLiteral("limit"), 5}});
        const BffHttpError withReply(409, body);
        QCOMPARE(withReply.statusCode(), std::optional<int>(409));
        QCOMPARE(withReply.body(), std::optional<QJsonValue>(body));

        const BffHttpError withoutReply(QStringLiteral("Host not found"));
        QVERIFY(!withoutReply.statusCode().has_value());
        QVERIFY(!withoutReply.body().has_value());
    }
};

QTEST_GUILESS_MAIN(BffClientRulesTest)
#include "tst_bff_client_rules.moc"
