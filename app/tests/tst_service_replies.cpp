// How the app reads the service's replies: the reply bytes as one JSON object, the status
// reply's fields, and the start request it builds.

#include <QJsonArray>
#include <QTest>

#include "vpn/service_channel.h"
#include "vpn/service_reply_error.h"
#include "vpn/zemora_service.h"

// The three functions under test are static and work on values alone, so neither a running service
// nor a channel is set up.
class ServiceRepliesTest : public QObject {
    Q_OBJECT

private slots:
    void decodeReply_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("failure");  // empty: decodes to an object
        QTest::newRow("line") << QByteArray("{\"ok\":true}\n") << QString();
        QTest::newRow("white space around") << QByteArray(" \r\n\t{\"ok\":true} \r\n") << QString();
        // The reply is the whole buffer, not its first line: the first object is complete and
        // valid, yet the second one makes the reply fail.
        QTest::newRow("text after the line feed")
            << QByteArray("{\"ok\":true}\n{\"ok\":true}\n")
            << QStringLiteral(
                   "the service's reply is not JSON: garbage at the end of the document");
        // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The expected message shows that
        // the encoding is checked before the text is parsed as JSON.
        QTest::newRow("not UTF-8") << QByteArray("{\"log\":[\"\xff\xfe\"]}\n")
                                   << QStringLiteral("the service's reply is not valid UTF-8");
        QTest::newRow("array") << QByteArray("[1]\n")
                               << QStringLiteral("the service's reply is not a JSON object");
        // The JSON reader takes only an object or an array at the top.
        QTest::newRow("string") << QByteArray("\"ok\"\n")
                                << QStringLiteral("the service's reply is not JSON: illegal value");
        // Nothing but white space is a failure and does not decode to an empty object.
        QTest::newRow("empty") << QByteArray("\n")
                               << QStringLiteral("the service's reply is not JSON: illegal value");
    }

    void decodeReply() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, failure);
        try {
            // The size is passed along with the pointer, so the view covers all the bytes and does
            // not depend on a terminating zero.
            const QJsonObject reply =
                ServiceChannel::decodeReply(std::string_view(bytes.constData(), bytes.size()));
            QVERIFY2(failure.isEmpty(), "decoded a reply that should have failed");
            QCOMPARE(reply.value(QStringLiteral("ok")), QJsonValue(true));
        } catch (const ServiceReplyError& error) {
            // In a row that should decode, failure is empty, so an unexpected error fails here and
            // its message is printed.
            QCOMPARE(QString::fromUtf8(error.what()), failure);
        }
    }

    void statusFromReply_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("fails");
        const QJsonArray twoLines{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("running with pid")
            << QJsonObject{{"ok", true}, {"running", true}, {"pid", 12}, {"log", twoLines}} << true
            << QStringList{"a", "b"} << false;
        QTest::newRow("no log, no pid")
            << QJsonObject{{"ok", true}, {"running", false}} << false << QStringList{} << false;
        // The flag is read leniently: a text counts as false instead of refusing the reply. The
        // pid and the log in the rows below are read strictly.
        QTest::newRow("running as text is not running")
            << QJsonObject{{"running", "true"}} << false << QStringList{} << false;
        QTest::newRow("ok not looked at")
            << QJsonObject{{"ok", false}, {"running", true}} << true << QStringList{} << false;
        // The running and log columns are mere fillers in the failing rows, since the exception
        // comes before they are compared.
        QTest::newRow("pid as text")
            << QJsonObject{{"running", true}, {"pid", "12"}} << false << QStringList{} << true;
        QTest::newRow("log not a list")
            << QJsonObject{{"log", "a"}} << false << QStringList{} << true;
        // One line that is not text refuses the whole status; the line is not skipped.
        QTest::newRow("log line not text")
            << QJsonObject{{"log", QJsonArray{1}}} << false << QStringList{} << true;
    }

    void statusFromReply() {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, running);
        QFETCH(QStringList, log);
        QFETCH(bool, fails);
        try {
            // Parsing has to throw in the failing rows. Otherwise the next check reports the reply
            // as wrongly accepted before any field is compared.
            const ServiceStatus status = ServiceStatus::fromReply(reply);
            QVERIFY2(!fails, "accepted a malformed status");
            QCOMPARE(status.running, running);
            QCOMPARE(status.log, log);
        } catch (const ServiceReplyError&) {
            QVERIFY2(fails, "refused a valid status");
        }
    }

    void startRequestCarriesTheConfigurationAsReceived_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("request");
        // The configuration is put into the request byte for byte. Passing it through QJsonObject
        // would sort the keys and keep just one of the two "log" entries, so the service would get
        // something other than what was received.
        QTest::newRow("unsorted and repeated keys")
            << QByteArray(R"({"outbounds":[{"type":"vless"}],"log":{"level":"warn"},"log":{}})")
            << QByteArray(R"({"op":"start","config":{"outbounds":[{"type":"vless"}],)"
                          R"("log":{"level":"warn"},"log":{}}})");
        // One request is one line: the line breaks of a pretty-printed reply are white
        // space between tokens and become spaces; escaped ones inside strings stay.
        QTest::newRow("pretty printed")
            << QByteArray("{\r\n  \"tag\": \"a\\nb\"\r\n}\n")
            << QByteArray("{\"op\":\"start\",\"config\":{    \"tag\": \"a\\nb\"  }}");
    }

    void startRequestCarriesTheConfigurationAsReceived() {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, request);
        // In the pretty-printed row, CR and LF become two spaces, which with the indent of two
        // make the four before "tag". The two before the closing brace come from the second CR and
        // LF, and the line feed after that brace is dropped.
        QCOMPARE(
            QByteArray::fromStdString(ZemoraService::startRequest(TunnelConfig::fromBytes(config))),
            request);
    }
};

QTEST_GUILESS_MAIN(ServiceRepliesTest)
#include "tst_service_replies.moc"
