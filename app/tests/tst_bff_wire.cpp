// What the backend client puts on the wire: method, path, query string, body and headers
// of every operation, checked at a real HTTP server on loopback.

#include <QJsonDocument>
#include <QTest>

#include "api/bff_client.h"
#include "support/bff_operations.h"
#include "support/json_text.h"
#include "support/scripted_http_server.h"
#include "support/seeded_identity.h"
#include "support/task_runner.h"

namespace {

// Stands for a missing query string in the data tables, so that a bare "?" with nothing after it,
// an empty query, still counts as a difference.
const QString noQuery = QStringLiteral("<no query>");

// Brings both sides of a body comparison to one form: QJsonObject keeps its keys sorted, so
// {"b":1,"a":2} and {"a":2,"b":1} give the same bytes. An undefined value gives empty bytes, while
// any other value that is not an object becomes "{}".
QByteArray compact(const QJsonValue& value) {
    if (value.isUndefined()) {
        return {};
    }
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

}  // namespace

// The tests share one server, one store and one client, which init() puts back to a known state. A
// test that needs another identity or other options changes the store first and then calls
// loadClient() again, because the client picks up its identity while loading. Replies must be
// queued before the operation runs.
class BffWireTest : public QObject {
    Q_OBJECT

private:
    ScriptedHttpServer server_;
    MemorySecureStore store_;
    // Declared last so that it is destroyed first, while the store and server it was built with
    // still exist.
    std::unique_ptr<BffClient> client_;

    // Replaces the client and loads the identity from the store as it is now, so every change to
    // the store, including scripted failures, has to come before this call. A failed check returns
    // only from this helper; the calling test is marked as failed but runs on.
    void loadClient(BffClientOptions options = {}) {
        client_ = std::make_unique<BffClient>(store_, server_.baseUrl(), std::move(options));
        const auto loaded = runTask(client_->loadToken());
        QVERIFY2(loaded.succeeded(), qPrintable(loaded.describe()));
    }

    // Runs `task` against one scripted reply and answers the request the server saw.
    template <typename T>
    RecordedRequest exchange(QCoro::Task<T> task) {
        const auto outcome = runTask(std::move(task));
        // Only a warning, because the callers are after the request that went out, which can be
        // checked even when the client rejects the reply.
        if (!outcome.succeeded()) {
            qWarning("operation %s", qPrintable(outcome.describe()));
        }
        // Answers the first request since the last reset, not the latest one, so a test that sends
        // two must read the second from the server itself. If nothing was sent, value(0) gives a
        // default request instead of reading past the end.
        return server_.requests().value(0);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row. Without the
    // reset, requests from earlier rows would pile up, and the checks for exactly one request, as
    // well as exchange(), would see old ones. The store is seeded before loadClient() because that
    // is when it is read.
    void init() {
        server_.reset();
        store_ = MemorySecureStore();
        seeded::intoStore(store_);
        loadClient();
    }

    // The operation column is the key by which callBffOperation picks the call and its arguments,
    // so the expected path, query and body must match the arguments it uses. Each reply has to be
    // one the client accepts, since operationRequests also demands success.
    void operationRequests_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");  // compact JSON; empty: no body at all
        QTest::addColumn<bool>("authed");

        const QByteArray me = R"({"token":"t2","accountNumber":"5555666677778888","me":{}})";
        const QByteArray otp = R"({"requestId":"r1"})";
        // The client has a seeded token at this point, so false in the last column means that the
        // token must be held back, not that there is none. The body is an empty object, which is
        // not the same as no body.
        QTest::newRow("createAccount")
            << QStringLiteral("createAccount") << me << QByteArray("POST")
            << QStringLiteral("/api/account") << noQuery << QByteArray("{}") << false;
        QTest::newRow("loginAccount")
            << QStringLiteral("loginAccount") << me << QByteArray("POST")
            << QStringLiteral("/api/auth/account") << noQuery
            << QByteArray(R"({"accountNumber":"1234567812345678"})") << false;
        QTest::newRow("me") << QStringLiteral("me") << QByteArray("{}") << QByteArray("GET")
                            << QStringLiteral("/api/me") << noQuery << QByteArray() << true;
        // The reply is empty although the status is 200; operations that return no data must
        // accept that.
        QTest::newRow("deleteAccount")
            << QStringLiteral("deleteAccount") << QByteArray() << QByteArray("DELETE")
            << QStringLiteral("/api/account") << noQuery << QByteArray() << true;
        QTest::newRow("linkEmailStart")
            << QStringLiteral("linkEmailStart") << otp << QByteArray("POST")
            << QStringLiteral("/api/account/email") << noQuery
            << QByteArray(R"({"email":"user@example.org"})") << true;
        // The account number is not an argument of linkEmailVerify, which takes just the code and
        // the request id; the client adds it from its own identity.
        QTest::newRow("linkEmailVerify")
            << QStringLiteral("linkEmailVerify") << QByteArray() << QByteArray("POST")
            << QStringLiteral("/api/account/email/verify") << noQuery
            << QByteArray(
                   R"({"accountNumber":"1111222233334444","code":"123456","requestId":"req-1"})")
            << true;
        QTest::newRow("unlinkEmail")
            << QStringLiteral("unlinkEmail") << QByteArray() << QByteArray("DELETE")
            << QStringLiteral("/api/account/email") << noQuery << QByteArray() << true;
        QTest::newRow("recoveryStart")
            << QStringLiteral("recoveryStart") << otp << QByteArray("POST")
            << QStringLiteral("/api/recovery/email") << noQuery
            << QByteArray(R"({"email":"user@example.org"})") << false;
        QTest::newRow("recoveryVerify")
            << QStringLiteral("recoveryVerify") << QByteArray(R"({"accountNumber":"9"})")
            << QByteArray("POST") << QStringLiteral("/api/recovery/verify") << noQuery
            << QByteArray(R"({"code":"123456","requestId":"req-1"})") << false;
        QTest::newRow("servers") << QStringLiteral("servers") << QByteArray(R"({"servers":[]})")
                                 << QByteArray("GET") << QStringLiteral("/api/servers") << noQuery
                                 << QByteArray() << true;
        // The query is compared as text, so the order of the parameters counts: location comes
        // before adblock.
        QTest::newRow("subscription")
            << QStringLiteral("subscription") << QByteArray("{}") << QByteArray("GET")
            << QStringLiteral("/api/subscription") << QStringLiteral("location=de-fra&adblock=1")
            << QByteArray() << true;
        QTest::newRow("registerDevice")
            << QStringLiteral("registerDevice") << QByteArray("{}") << QByteArray("POST")
            << QStringLiteral("/api/devices") << noQuery
            << QByteArray(R"({"deviceId":"0f8e6b2a-3c4d-4e5f-9a6b-7c8d9e0f1a2b"})") << true;
        QTest::newRow("listDevices")
            << QStringLiteral("listDevices") << QByteArray("{}") << QByteArray("GET")
            << QStringLiteral("/api/devices") << noQuery << QByteArray() << true;
        QTest::newRow("revokeDevice")
            << QStringLiteral("revokeDevice") << QByteArray() << QByteArray("DELETE")
            << QStringLiteral("/api/devices/dev-2") << noQuery << QByteArray() << true;
        QTest::newRow("redeem") << QStringLiteral("redeem") << QByteArray(R"({"months":1,"me":{}})")
                                << QByteArray("POST") << QStringLiteral("/api/redeem") << noQuery
                                << QByteArray(R"({"code":"ABCD-EFGH-JKLM"})") << true;
        // A POST without any body, which takes the Content-Length branch in operationRequests;
        // createAccount, by contrast, sends "{}".
        QTest::newRow("startFreePlan")
            << QStringLiteral("startFreePlan") << QByteArray("{\"link\":\"https://t.me/bot\"}")
            << QByteArray("POST") << QStringLiteral("/api/me/free-plan") << noQuery << QByteArray()
            << true;
        QTest::newRow("latestAppUpdate")
            << QStringLiteral("latestAppUpdate")
            << QByteArray(R"({"version":"1","buildNumber":2,"apkPath":"/a","sha256":"b"})")
            << QByteArray("GET") << QStringLiteral("/api/app/latest")
            << QStringLiteral("platform=windows&arch=x86_64") << QByteArray() << false;
    }

    void operationRequests() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, authed);

        server_.enqueue(ScriptedReply::text(200, reply, "application/json"));
        const auto outcome = runTask(callBffOperation(*client_, operation));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        // Has to come before first(), which must not be called on an empty list; a failed QCOMPARE
        // leaves the function here.
        QCOMPARE(server_.requests().size(), 1);
        const RecordedRequest& request = server_.requests().first();

        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.query.value_or(noQuery), query);
        // An empty expectation means no body bytes and no Content-Type either. The "{}" of
        // createAccount is two bytes long and goes to the other branch.
        if (body.isEmpty()) {
            QCOMPARE(request.body, QByteArray());
            QVERIFY(!request.hasHeader("Content-Type"));
            // A POST says that it has nothing to send; servers refuse one without a length.
            if (method == "POST") {
                QCOMPARE(request.headerValues("Content-Length"), QList<QByteArray>{"0"});
            }
        } else {
            // Key order is not part of JSON; compare the parsed objects.
            QCOMPARE(compact(request.jsonBody()), compact(jsonObject(body)));
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        }
        // Comparing the whole list of values catches a header sent twice, which looking up a
        // single value could hide.
        QCOMPARE(request.headerValues("Accept"), QList<QByteArray>{"application/json"});
        if (authed) {
            QCOMPARE(request.headerValues("Authorization"),
                     QList<QByteArray>{"Bearer " + seeded::token.toUtf8()});
            QCOMPARE(request.headerValues("X-Device-Id"),
                     QList<QByteArray>{seeded::deviceId.toUtf8()});
        } else {
            // Both identity headers must be absent, although the seeded client could fill them in.
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.hasHeader("X-Device-Id"));
        }
    }

    // With neither a location nor ad blocking the client must send no query at all, rather than an
    // empty one or adblock=0.
    void subscriptionQuery_data() {
        QTest::addColumn<bool>("adblock");
        QTest::addColumn<QString>("location");  // null: automatic choice
        QTest::addColumn<QString>("query");

        QTest::newRow("automatic, no ad blocking") << false << QString() << noQuery;
        QTest::newRow("automatic, ad blocking") << true << QString() << QStringLiteral("adblock=1");
        QTest::newRow("location, no ad blocking")
            << false << QStringLiteral("de-fra") << QStringLiteral("location=de-fra");
        QTest::newRow("location and ad blocking")
            << true << QStringLiteral("de-fra") << QStringLiteral("location=de-fra&adblock=1");
        // Unescaped, "&" would start a new parameter and "+" could be read as a space. Here "&"
        // becomes %26, "=" becomes %3D, "+" becomes %2B and the space becomes %20.
        QTest::newRow("location with reserved characters")
            << false << QStringLiteral("a&b=c+d e") << QStringLiteral("location=a%26b%3Dc%2Bd%20e");
    }

    void subscriptionQuery() {
        QFETCH(bool, adblock);
        QFETCH(QString, location);
        QFETCH(QString, query);

        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        // A null string in the table becomes an absent location. The check is isNull() and not
        // isEmpty(), so an empty string that is not null would be passed on as a chosen location.
        const std::optional<QString> chosen =
            location.isNull() ? std::nullopt : std::optional<QString>(location);
        const RecordedRequest request = exchange(client_->subscription(adblock, chosen));
        QCOMPARE(request.path, QStringLiteral("/api/subscription"));
        QCOMPARE(request.query.value_or(noQuery), query);
    }

    void subscriptionReturnsTheReplyUnchanged_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unsorted keys") << QByteArray(
            R"({"outbounds":[{"type":"vless","server_port":443}],"log":{"level":"warn"}})");
        // Parsing into an object would keep just one of the two "log" entries.
        QTest::newRow("repeated key")
            << QByteArray(R"({"log":{"level":"warn"},"log":{"level":"info"},"dns":{}})");
        // The number is 2^53 + 1, the first whole number a double cannot hold; a trip through a
        // double would turn it into 9007199254740992.
        QTest::newRow("integer beyond a double")
            << QByteArray(R"({"outbounds":[{"id":9007199254740993}]})");
        // Re-encoding would lose the line breaks and indentation and write 1.50 as 1.5. The
        // accented letters also have to come back as the same bytes.
        QTest::newRow("pretty printed, non-ASCII")
            << QByteArray("{\n  \"tag\": \"Z\u00fcrich \u00e9\",\n  \"b\": 1.50\n}\n");
    }

    // The configuration goes to the service as the backend wrote it; a parse and re-encode
    // would sort keys, merge repeats and change numbers.
    void subscriptionReturnsTheReplyUnchanged() {
        QFETCH(QByteArray, body);
        server_.enqueue(ScriptedReply::text(200, body, "application/json"));
        const auto outcome = runTask(client_->subscription(false, std::nullopt));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QCOMPARE(outcome.value->bytes(), body);
    }

    // The status is 200 in each row, so the body alone causes the refusal. "[]" is valid JSON but
    // not an object, the second row breaks off in the middle of a value, and the third holds
    // nothing to parse.
    void subscriptionRefusesWhatIsNoObject_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("cut off") << QByteArray(R"({"log":)");
        QTest::newRow("empty") << QByteArray();
    }

    void subscriptionRefusesWhatIsNoObject() {
        QFETCH(QByteArray, body);
        server_.enqueue(ScriptedReply::text(200, body, "application/json"));
        const auto outcome = runTask(client_->subscription(false, std::nullopt));
        // Only the start of the message is fixed; the details after it may differ from row to row.
        QVERIFY(outcome.failure().startsWith(QStringLiteral("Malformed reply")));
    }

    void latestAppUpdateQuery_data() {
        QTest::addColumn<QString>("platform");  // null: left to the default
        QTest::addColumn<QString>("abi");
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("query");

        // A null platform selects the call without arguments, so this row pins the default value;
        // its abi and arch columns are not used.
        QTest::newRow("defaults") << QString() << QString() << QString()
                                  << QStringLiteral("platform=android");
        QTest::newRow("desktop") << QStringLiteral("windows") << QString()
                                 << QStringLiteral("x86_64")
                                 << QStringLiteral("platform=windows&arch=x86_64");
        QTest::newRow("all three")
            << QStringLiteral("android") << QStringLiteral("arm64-v8a") << QStringLiteral("aarch64")
            << QStringLiteral("platform=android&abi=arm64-v8a&arch=aarch64");
    }

    void latestAppUpdateQuery() {
        QFETCH(QString, platform);
        QFETCH(QString, abi);
        QFETCH(QString, arch);
        QFETCH(QString, query);

        // Only the query matters here, so an empty 404 will do in place of a full update
        // description.
        server_.enqueue(ScriptedReply::json(404, QJsonObject{}));
        // Turns a null column into an absent argument, which must leave its parameter out of the
        // query, as the desktop row does with abi.
        const auto optional = [](const QString& text) {
            return text.isNull() ? std::nullopt : std::optional<QString>(text);
        };
        const RecordedRequest request =
            platform.isNull()
                ? exchange(client_->latestAppUpdate())
                : exchange(client_->latestAppUpdate(platform, optional(abi), optional(arch)));
        QCOMPARE(request.query.value_or(noQuery), query);
    }

    void loginNormalisesTheNumber_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent");

        QTest::newRow("spaces and hyphens")
            << QStringLiteral("1234 5678-1234 5678") << QStringLiteral("1234567812345678");
        // The tab, the hyphen, the line break and the trailing space all go, which leaves the two
        // groups of eight digits joined into sixteen.
        QTest::newRow("tabs and newlines")
            << QStringLiteral("\t1234-5678\n12345678 ") << QStringLiteral("1234567812345678");
        // U+00A0 has to count as white space too, as it can come along with pasted text. The eight
        // digits left are sent as they are, so no length is enforced here.
        QTest::newRow("non-breaking space")
            << QStringLiteral("1234\u00A05678") << QStringLiteral("12345678");
        // Normalising removes separators only. Letters and dots pass through, so a mistyped number
        // reaches the backend instead of being quietly turned into another one.
        QTest::newRow("letters stay") << QStringLiteral("12ab-34 cd") << QStringLiteral("12ab34cd");
        QTest::newRow("dots stay") << QStringLiteral("1234.5678") << QStringLiteral("1234.5678");
    }

    void loginNormalisesTheNumber() {
        QFETCH(QString, input);
        QFETCH(QString, sent);

        // The reply carries a token but no account number, so the number checked below can come
        // only from the input.
        server_.enqueue(ScriptedReply::json(200, jsonObject(R"({"token":"t2","me":{}})")));
        const RecordedRequest request = exchange(client_->loginAccount(input));
        QCOMPARE(request.jsonBody().toObject().value(QStringLiteral("accountNumber")).toString(),
                 sent);
        // The normalised number is what the client keeps, not a number from the reply.
        QCOMPARE(client_->accountNumber(), std::optional<QString>(sent));
        // The store is checked as well as the client's memory, because a client created later
        // loads its number from there.
        QCOMPARE(store_.value(BffClient::accountNumberKey), std::optional<QString>(sent));
    }

    // Covers a client that has a token but no account number, a state the seeded identity never
    // gives; hence the fresh store with the token alone.
    void emailVerificationSendsNullWithoutNumber() {
        store_ = MemorySecureStore();
        store_.set(BffClient::tokenKey, seeded::token);
        loadClient();
        QVERIFY(!client_->accountNumber().has_value());

        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        const RecordedRequest request =
            exchange(client_->linkEmailVerify(QStringLiteral("111111"), QStringLiteral("req-9")));
        const QJsonObject body = request.jsonBody().toObject();
        // Both checks are needed to pin the form: the key must be present, and its value must be
        // an explicit null, not an empty string.
        QVERIFY(body.contains(QStringLiteral("accountNumber")));
        QVERIFY(body.value(QStringLiteral("accountNumber")).isNull());
        QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("111111"));
        QCOMPARE(body.value(QStringLiteral("requestId")).toString(), QStringLiteral("req-9"));
    }

    // The two headers are independent: a missing device id must not hold back the token, and a
    // missing token must not hold back the device id.
    void authedHeadersFollowTheIdentity_data() {
        QTest::addColumn<bool>("storeGivesDeviceId");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QList<QByteArray>>("authorization");
        QTest::addColumn<QList<QByteArray>>("deviceId");

        const QList<QByteArray> none;
        QTest::newRow("token and device id")
            << true << true << QList<QByteArray>{"Bearer " + seeded::token.toUtf8()}
            << QList<QByteArray>{seeded::deviceId.toUtf8()};
        QTest::newRow("store gave no device id")
            << false << true << QList<QByteArray>{"Bearer " + seeded::token.toUtf8()} << none;
        QTest::newRow("signed out: nothing to present")
            << true << false << none << QList<QByteArray>{seeded::deviceId.toUtf8()};
    }

    void authedHeadersFollowTheIdentity() {
        QFETCH(bool, storeGivesDeviceId);
        QFETCH(bool, signedIn);
        QFETCH(QList<QByteArray>, authorization);
        QFETCH(QList<QByteArray>, deviceId);

        store_ = MemorySecureStore();
        seeded::intoStore(store_);
        // The seeded store is replaced by one with the device id alone, so the client finds no
        // token to send.
        if (!signedIn) {
            store_ = MemorySecureStore();
            store_.set(BffClient::deviceIdKey, seeded::deviceId);
        }
        // Only reads of the device id key fail, so the token still loads. loadClient() expects
        // loading to succeed even then: an unreadable device id must not keep the user from
        // signing in.
        if (!storeGivesDeviceId) {
            store_.failWithCode(MemorySecureStore::Operation::read, QStringLiteral("AccessDenied"),
                                BffClient::deviceIdKey);
        }
        loadClient();

        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        const RecordedRequest request = exchange(client_->me());
        QCOMPARE(request.headerValues("Authorization"), authorization);
        QCOMPARE(request.headerValues("X-Device-Id"), deviceId);
    }

    // Proves that a login replaces the token in the running client, with no reload from the store
    // in between.
    void authedHeadersUseTheLatestToken() {
        server_.enqueue(ScriptedReply::json(200, jsonObject(R"({"token":"fresh","me":{}})")));
        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        exchange(client_->loginAccount(QStringLiteral("9999888877776666")));
        // Run directly and not through exchange(), which would answer the login request again. The
        // replies are used in the order queued: the first for the login, the second for this call.
        runTask(client_->me());
        QCOMPARE(server_.requests().size(), 2);
        QCOMPARE(server_.requests().at(1).header("Authorization"), QByteArray("Bearer fresh"));
    }

    void acceptHeaderRule_data() {
        QTest::addColumn<QList<QByteArray>>("defaultHeaders");  // name, value, name, value...
        QTest::addColumn<QList<QByteArray>>("accept");

        QTest::newRow("added when absent")
            << QList<QByteArray>{} << QList<QByteArray>{"application/json"};
        QTest::newRow("kept when given")
            << QList<QByteArray>{"Accept", "text/plain"} << QList<QByteArray>{"text/plain"};
        // Header names ignore case, so "accept" must count as an Accept header already given; a
        // case-sensitive search would add a second one.
        QTest::newRow("kept whatever the case of its name")
            << QList<QByteArray>{"accept", "application/vnd.zemora+json"}
            << QList<QByteArray>{"application/vnd.zemora+json"};
        QTest::newRow("other defaults do not count")
            << QList<QByteArray>{"X-Client", "desktop"} << QList<QByteArray>{"application/json"};
    }

    void acceptHeaderRule() {
        QFETCH(QList<QByteArray>, defaultHeaders);
        QFETCH(QList<QByteArray>, accept);

        BffClientOptions options;
        // Walks the flat list in pairs: with two entries it runs for index 0 and stops at 2, and
        // an empty list adds nothing. The bound index + 1 keeps the value lookup inside the list.
        for (qsizetype index = 0; index + 1 < defaultHeaders.size(); index += 2) {
            options.defaultHeaders.emplaceBack(defaultHeaders.at(index),
                                               defaultHeaders.at(index + 1));
        }
        // The client made by init() has no default headers, so it is replaced by one built with
        // these options.
        loadClient(options);
        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        const RecordedRequest request = exchange(client_->me());
        // The full list must match, so a caller's own Accept value has to replace the standard one
        // and not travel beside it.
        QCOMPARE(request.headerValues("Accept"), accept);
        for (qsizetype index = 0; index + 1 < defaultHeaders.size(); index += 2) {
            QCOMPARE(request.header(defaultHeaders.at(index)), defaultHeaders.at(index + 1));
        }
    }

    // An id is data, not part of the path's structure. Left as it is, "a/b c?d" would add a path
    // segment at "/" and start a query at "?"; escaped, "/" becomes %2F, the space %20 and "?"
    // %3F, and the whole id stays in one segment.
    void revokeDeviceKeepsTheIdOneSegment() {
        server_.enqueue(ScriptedReply::json(204, QJsonValue(QJsonValue::Null)));
        const RecordedRequest request = exchange(client_->revokeDevice(QStringLiteral("a/b c?d")));
        QCOMPARE(request.path, QStringLiteral("/api/devices/a%2Fb%20c%3Fd"));
        // Confirms that the "?" in the id did not start a query string.
        QVERIFY(!request.query.has_value());
    }

    void registerDeviceWithoutIdSendsNothing() {
        store_ = MemorySecureStore();
        store_.set(BffClient::tokenKey, seeded::token);
        // The store holds no device id and refuses to write one, so the client cannot save an id
        // of its own and must go on without any. Loading still has to succeed.
        store_.failWithCode(MemorySecureStore::Operation::write, QStringLiteral("AccessDenied"),
                            BffClient::deviceIdKey);
        loadClient();
        QVERIFY(!client_->deviceId().has_value());

        // No reply is queued, because no request may go out. Having no id to register counts as
        // success, not as an error, so callers need not check for an id first.
        const auto outcome = runTask(client_->registerDevice());
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        QVERIFY(server_.requests().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, which gives the server and client an event loop without
// needing a display.
QTEST_GUILESS_MAIN(BffWireTest)
#include "tst_bff_wire.moc"
