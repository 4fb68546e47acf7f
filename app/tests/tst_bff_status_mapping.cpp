// Which failure each HTTP status becomes, operation by operation: exactly the mapped
// statuses give their typed exception, the same status elsewhere is a BffHttpError, and a
// request that gets no reply fails without a status.

#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include "api/bff_client.h"
#include "support/bff_operations.h"
#include "support/scripted_http_server.h"
#include "support/seeded_identity.h"
#include "support/task_runner.h"

namespace {

// What each operation makes of the statuses it maps, given the error body below.
const QHash<QString, QHash<int, QString>> mappedStatuses = {
    {QStringLiteral("createAccount"),
     {{429, QStringLiteral("ThrottledException retryAfterSec=7")}}},
    {QStringLiteral("loginAccount"),
     {{400, QStringLiteral("InvalidAccountNumberException")},
      {429, QStringLiteral("ThrottledException retryAfterSec=7")}}},
    {QStringLiteral("linkEmailStart"),
     {{429, QStringLiteral("OtpThrottledException retryAfterSec=7")}}},
    {QStringLiteral("linkEmailVerify"),
     {{400, QStringLiteral("OtpInvalidCodeException attemptsLeft=2")},
      {410, QStringLiteral("OtpExpiredException")},
      {429, QStringLiteral("OtpTooManyAttemptsException")}}},
    {QStringLiteral("recoveryStart"),
     {{429, QStringLiteral("OtpThrottledException retryAfterSec=7")}}},
    {QStringLiteral("recoveryVerify"),
     {{400, QStringLiteral("OtpInvalidCodeException attemptsLeft=2")},
      {410, QStringLiteral("OtpExpiredException")},
      {429, QStringLiteral("OtpTooManyAttemptsException")}}},
    {QStringLiteral("servers"), {{409, QStringLiteral("DeviceNotRegisteredException")}}},
    {QStringLiteral("subscription"),
     {{409, QStringLiteral("DeviceNotRegisteredException")},
      {429, QStringLiteral("ThrottledException retryAfterSec=7")},
      {503, QStringLiteral("NoNodesAvailableException")}}},
    {QStringLiteral("registerDevice"),
     {{403, QStringLiteral("AccountDisabledException")},
      {409, QStringLiteral("DeviceLimitReachedException")},
      {429, QStringLiteral("ThrottledException retryAfterSec=7")}}},
    {QStringLiteral("revokeDevice"), {{404, QString()}}},
    {QStringLiteral("redeem"),
     {{400, QStringLiteral("RedeemInvalidCodeException")},
      {403, QStringLiteral("AccountDisabledException")},
      {409, QStringLiteral("RedeemAlreadyUsedException")},
      {429, QStringLiteral("ThrottledException retryAfterSec=7")}}},
    {QStringLiteral("startFreePlan"),
     {{404, QStringLiteral("FreePlanUnavailableException")},
      {429, QStringLiteral("ThrottledException retryAfterSec=7")}}},
    {QStringLiteral("latestAppUpdate"), {{404, QString()}}},
};

// One body with the fields of all the mapped failures, so the same reply serves every operation
// and status. The 7 comes back as retryAfterSec=7 and the 2 as attemptsLeft=2 in the table above.
// An operation picks what it needs: linkEmailVerify turns 429 into OtpTooManyAttemptsException and
// shows no waiting time.
const QJsonObject errorBody{{QStringLiteral("retryAfterSec"), 7},
                            {QStringLiteral("attemptsLeft"), 2},
                            {QStringLiteral("limit"), 5},
                            {QStringLiteral("message"), QStringLiteral("device_not_registered")}};

}  // namespace

// Most tests name the operation as text and let callBffOperation() make the call with arguments of
// its own, so one test body can run over the whole list from bffOperationNames().
class BffStatusMappingTest : public QObject {
    Q_OBJECT

private:
    ScriptedHttpServer server_;
    MemorySecureStore store_;
    std::unique_ptr<BffClient> client_;

    // Takes the address as a parameter because one test needs a client that points at a closed
    // port. A QVERIFY2 that fails in here marks the test as failed but returns from this helper
    // alone; the caller goes on.
    void newSignedInClient(const QUrl& baseUrl) {
        store_ = MemorySecureStore();
        // The store has to be filled before loadToken() reads it, so that the operations run with
        // a full identity.
        seeded::intoStore(store_);
        client_ = std::make_unique<BffClient>(store_, baseUrl);
        const auto loaded = runTask(client_->loadToken());
        QVERIFY2(loaded.succeeded(), qPrintable(loaded.describe()));
    }

private slots:
    void init() {
        server_.reset();
        newSignedInClient(server_.baseUrl());
    }

    // Builds a row for each pair of operation and status. For servers, 409 is in the table and
    // expects DeviceNotRegisteredException, while 429 is not and expects "BffHttpError
    // status=429". An operation added to bffOperationNames() gets its nine rows by itself, but
    // needs an entry in mappedStatuses if it treats a status specially.
    void statusBecomesItsFailure_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");  // empty: a normal answer

        for (const QString& operation : bffOperationNames()) {
            for (const int status : {400, 401, 403, 404, 409, 410, 429, 500, 503}) {
                // An operation without an entry, such as me, gives an empty hash here, so all nine
                // of its statuses expect the general error.
                const QHash<int, QString> mapped = mappedStatuses.value(operation);
                // contains() is asked first because an empty text is a real entry: revokeDevice
                // maps 404 to a normal answer. value() alone would give the same empty text for a
                // status that is not mapped.
                const QString expected = mapped.contains(status)
                                             ? mapped.value(status)
                                             : QStringLiteral("BffHttpError status=%1").arg(status);
                QTest::addRow("%s %d", qPrintable(operation), status)
                    << operation << status << expected;
            }
        }
    }

    void statusBecomesItsFailure() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, expected);

        server_.enqueue(ScriptedReply::json(status, errorBody));
        const auto outcome = runTask(callBffOperation(*client_, operation));
        // Checked by itself because expected may be empty: an operation that hangs should be told
        // apart from one that answered normally.
        QVERIFY2(outcome.finished, "the operation did not finish");
        QCOMPARE(outcome.failure(), expected);
        // One request per call, whatever the status: the client does not try again by itself, not
        // even on 401, 429 or 503. A second request would also find no reply queued.
        QCOMPARE(server_.requests().size(), 1);
        // An unmapped status keeps what the backend said.
        if (const auto error = outcome.errorAs<BffHttpError>()) {
            QCOMPARE(error->statusCode(), std::optional<int>(status));
            QCOMPARE(error->body(), std::optional<QJsonValue>(errorBody));
        }
    }

    // Covers error bodies that lack the expected field or are not JSON. The exception type depends
    // on operation and status; the body just supplies the number, and a fallback stands in when it
    // has none: 60 seconds for a wait, 0 for the attempts left.
    void carriedValuesFromOtherBodies_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("expected");

        const QByteArray json = "application/json";
        QTest::newRow("429 without body waits 60")
            << QStringLiteral("createAccount") << 429 << QByteArray() << json
            << QStringLiteral("ThrottledException retryAfterSec=60");
        // Without retryAfterSec the wait is taken from resendAfterSec, so 30 comes through and not
        // the fallback of 60.
        QTest::newRow("429 with resend time")
            << QStringLiteral("linkEmailStart") << 429 << QByteArray(R"({"resendAfterSec":30})")
            << json << QStringLiteral("OtpThrottledException retryAfterSec=30");
        // A text body holds no fields to look up, so it ends at the same 60 as an empty one, and
        // reading it must not raise a failure of its own.
        QTest::newRow("429 with plain text")
            << QStringLiteral("recoveryStart") << 429 << QByteArray("slow down")
            << QByteArray("text/plain") << QStringLiteral("OtpThrottledException retryAfterSec=60");
        QTest::newRow("400 on verify with text body")
            << QStringLiteral("recoveryVerify") << 400 << QByteArray("wrong code")
            << QByteArray("text/plain") << QStringLiteral("OtpInvalidCodeException attemptsLeft=0");
        QTest::newRow("400 on verify without attempts")
            << QStringLiteral("linkEmailVerify") << 400 << QByteArray("{}") << json
            << QStringLiteral("OtpInvalidCodeException attemptsLeft=0");
        // This row and the next two show that the reason is not looked at: for servers and
        // subscription a 409 means an unregistered device, be the body plain text, another reason
        // or empty.
        QTest::newRow("409 on servers, plain-text reason")
            << QStringLiteral("servers") << 409 << QByteArray("device_not_registered")
            << QByteArray("text/plain") << QStringLiteral("DeviceNotRegisteredException");
        QTest::newRow("409 on subscription, other reason")
            << QStringLiteral("subscription") << 409 << QByteArray(R"({"reason":"whatever"})")
            << json << QStringLiteral("DeviceNotRegisteredException");
        QTest::newRow("409 on subscription, no body")
            << QStringLiteral("subscription") << 409 << QByteArray() << json
            << QStringLiteral("DeviceNotRegisteredException");
    }

    void carriedValuesFromOtherBodies() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, expected);

        // The content type comes from the row, since a text body marked as JSON would be a
        // different case.
        server_.enqueue(ScriptedReply::text(status, body, contentType));
        const auto outcome = runTask(callBffOperation(*client_, operation));
        QCOMPARE(outcome.failure(), expected);
    }

    void noReplyIsHttpErrorWithoutStatus_data() {
        QTest::addColumn<QString>("operation");
        for (const QString& operation : bffOperationNames()) {
            QTest::addRow("%s", qPrintable(operation)) << operation;
        }
    }

    // Each operation is called here, including those with mapped statuses: with no reply there is
    // no status to map, so they all end in the same general error.
    void noReplyIsHttpErrorWithoutStatus() {
        QFETCH(QString, operation);

        // A port that was just free: the connection is refused.
        QTcpServer closed;
        // Port 0 lets the system pick a free one. It has to be read before close(), because
        // serverPort() gives 0 once the server no longer listens.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl baseUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        // Replaces the client that init() made. This succeeds although nothing listens at the
        // address, so loading the identity needs no network.
        newSignedInClient(baseUrl);

        const auto outcome = runTask(callBffOperation(*client_, operation));
        QCOMPARE(outcome.failure(), QStringLiteral("BffHttpError status=none"));
        const auto error = outcome.errorAs<BffHttpError>();
        QVERIFY(error.has_value());
        // An absent body, and not an empty one, tells a caller that the backend said nothing at
        // all.
        QVERIFY(!error->body().has_value());
    }

    // Replies with status 200 whose content cannot be used: the wrong JSON type at the top, a
    // required field left out, or a field of the wrong type. A caller gets an exception instead of
    // a result with blanks in it.
    void malformedSuccessReply_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("me: a list") << QStringLiteral("me") << QByteArray("[]");
        QTest::newRow("me: a text") << QStringLiteral("me") << QByteArray(R"("ok")");
        QTest::newRow("createAccount: no token")
            << QStringLiteral("createAccount") << QByteArray(R"({"accountNumber":"1","me":{}})");
        QTest::newRow("loginAccount: no me")
            << QStringLiteral("loginAccount") << QByteArray(R"({"token":"t"})");
        QTest::newRow("linkEmailStart: no request id")
            << QStringLiteral("linkEmailStart") << QByteArray(R"({"resendAfterSec":5})");
        QTest::newRow("recoveryVerify: no number")
            << QStringLiteral("recoveryVerify") << QByteArray("{}");
        QTest::newRow("servers: no list") << QStringLiteral("servers") << QByteArray("{}");
        // One bad entry spoils the whole reply: the list is not returned with that server left
        // out.
        QTest::newRow("servers: server without id")
            << QStringLiteral("servers") << QByteArray(R"({"servers":[{"country":"DE"}]})");
        QTest::newRow("servers: entry not an object")
            << QStringLiteral("servers") << QByteArray(R"({"servers":["de"]})");
        QTest::newRow("subscription: a list")
            << QStringLiteral("subscription") << QByteArray("[{}]");
        // An empty body counts as malformed for an operation that has to return something. For
        // linkEmailVerify, which returns nothing, the same empty 200 is a success, as
        // repliesThatAreNotRead() shows.
        QTest::newRow("subscription: empty") << QStringLiteral("subscription") << QByteArray();
        QTest::newRow("listDevices: devices a text")
            << QStringLiteral("listDevices") << QByteArray(R"({"devices":"none"})");
        QTest::newRow("redeem: no me") << QStringLiteral("redeem") << QByteArray(R"({"months":1})");
        QTest::newRow("startFreePlan: no link")
            << QStringLiteral("startFreePlan") << QByteArray("{}");
        QTest::newRow("latestAppUpdate: no digest")
            << QStringLiteral("latestAppUpdate")
            << QByteArray(R"({"version":"1","buildNumber":2,"apkPath":"/a"})");
    }

    void malformedSuccessReply() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);

        // Marked as JSON in each row, so the failure comes from the content and not from the
        // content type.
        server_.enqueue(ScriptedReply::text(200, body, "application/json"));
        const auto outcome = runTask(callBffOperation(*client_, operation));
        QCOMPARE(outcome.failure(), QStringLiteral("MalformedReplyException"));
    }

    // The counterpart of the malformed replies: these operations have no result to return, so the
    // status alone decides. An empty body, a plain "ok" and an unexpected object are all accepted.
    void repliesThatAreNotRead_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("deleteAccount 204")
            << QStringLiteral("deleteAccount") << 204 << QByteArray();
        QTest::newRow("unlinkEmail 200 text")
            << QStringLiteral("unlinkEmail") << 200 << QByteArray("ok");
        QTest::newRow("linkEmailVerify 200 empty")
            << QStringLiteral("linkEmailVerify") << 200 << QByteArray();
        QTest::newRow("registerDevice 201 object")
            << QStringLiteral("registerDevice") << 201 << QByteArray(R"({"id":"x"})");
        QTest::newRow("revokeDevice 204") << QStringLiteral("revokeDevice") << 204 << QByteArray();
    }

    void repliesThatAreNotRead() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // Sent as plain text even for the row with an object, so an operation that tried to parse
        // the reply would have reason to fail.
        server_.enqueue(ScriptedReply::text(status, body, "text/plain"));
        const auto outcome = runTask(callBffOperation(*client_, operation));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
    }

    // The status table shows just that 404 is no failure for this operation. Here the result is
    // checked too: the task succeeds, and the optional it returns is empty, which tells the caller
    // that there is no update to offer.
    void latestAppUpdateAnswersNoneOn404() {
        server_.enqueue(ScriptedReply::json(404, QJsonObject{}));
        const auto outcome = runTask(client_->latestAppUpdate(QStringLiteral("windows")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.describe()));
        // Two levels: the arrow reaches the result of the finished task, and has_value() then asks
        // whether that result holds an update. The success check above has to come first, since a
        // failed task has no result to look into.
        QVERIFY(!outcome.value->has_value());
    }
};

QTEST_GUILESS_MAIN(BffStatusMappingTest)
#include "tst_bff_status_mapping.moc"
