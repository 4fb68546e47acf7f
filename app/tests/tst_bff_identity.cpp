// The identity the backend client keeps in the secure store: what create and login
// store, what sign-out removes, the device id's life, and how store failures show.

#include <QTest>
#include <stdexcept>

#include "api/bff_client.h"
#include "support/json_text.h"
#include "support/scripted_http_server.h"
#include "support/seeded_identity.h"
#include "support/task_runner.h"

using Operation = MemorySecureStore::Operation;

// The client keeps token, account number and device id in its own fields and also in the store.
// The tests look at both sides, because a failing store or a malformed reply can leave them
// different.
class BffIdentityTest : public QObject {
    Q_OBJECT

private:
    ScriptedHttpServer server_;
    // The client works on this very object, so values and failures set here after the client was
    // made still reach it. It is declared before client_ and so outlives it.
    MemorySecureStore store_;
    std::unique_ptr<BffClient> client_;

    // Stands for a restart of the app: the old client goes with all it held in memory, while
    // store_ keeps its content.
    void newClient() { client_ = std::make_unique<BffClient>(store_, server_.baseUrl()); }

    // Runs the task to its end and prints the failure if there is one, since QVERIFY on a plain
    // bool would show just the expression. The task is moved in, so it can be run once. Tests that
    // expect a failure call runTask() themselves to look at the outcome.
    template <typename T>
    bool succeeds(QCoro::Task<T> task) {
        const auto outcome = runTask(std::move(task));
        if (!outcome.succeeded()) {
            qWarning("%s", qPrintable(outcome.describe()));
        }
        return outcome.succeeded();
    }

private slots:
    void init() {
        server_.reset();
        // Emptied before the new client is made. No identity is loaded here, so a test that needs
        // one fills the store and calls loadToken() itself.
        store_ = MemorySecureStore();
        newClient();
    }

    // Even with a full store the constructor reads nothing. Reading is a task that has to be
    // awaited, so until loadToken() has run the client looks signed out.
    void nothingIsLoadedAtConstruction() {
        seeded::intoStore(store_);
        newClient();
        QVERIFY(!client_->token().has_value());
        QVERIFY(!client_->accountNumber().has_value());
        QVERIFY(!client_->deviceId().has_value());
    }

    void loadTokenReadsTheStoredIdentity() {
        seeded::intoStore(store_);
        QVERIFY(succeeds(client_->loadToken()));
        QCOMPARE(client_->token(), std::optional<QString>(seeded::token));
        QCOMPARE(client_->accountNumber(), std::optional<QString>(seeded::accountNumber));
        QCOMPARE(client_->deviceId(), std::optional<QString>(seeded::deviceId));
    }

    // With an empty store loadToken() still succeeds: there is no token, but a new device id is
    // made, kept in memory and written to the store in the same run.
    void firstStartMakesAndKeepsADeviceId() {
        QVERIFY(succeeds(client_->loadToken()));
        QVERIFY(!client_->token().has_value());
        const std::optional<QString> made = client_->deviceId();
        QVERIFY(made.has_value());
        QCOMPARE(made->size(), 36);
        QCOMPARE(store_.value(BffClient::deviceIdKey), made);

        // The next start finds it and never replaces it.
        newClient();
        QVERIFY(succeeds(client_->loadToken()));
        QCOMPARE(client_->deviceId(), made);
        QCOMPARE(store_.value(BffClient::deviceIdKey), made);
    }

    // Both replies carry a usable token and number. The second has a text where me should be an
    // object, so the call fails, yet the identity must stay: the account exists by then, and its
    // number would otherwise be lost to the user.
    void createAccountStoresTokenAndNumber_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("complete reply")
            << QByteArray(
                   R"({"token":"t-new","accountNumber":"5555666677778888","me":{"status":"NONE"}})")
            << true;
        QTest::newRow("malformed me keeps the identity")
            << QByteArray(R"({"token":"t-new","accountNumber":"5555666677778888","me":"broken"})")
            << false;
    }

    void createAccountStoresTokenAndNumber() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, succeeds);

        // The this-> is needed because QFETCH has just declared a local bool named succeeds, which
        // hides the method.
        QVERIFY(this->succeeds(client_->loadToken()));
        server_.enqueue(ScriptedReply::text(201, reply, "application/json"));
        const auto outcome = runTask(client_->createAccount());
        QCOMPARE(outcome.succeeded(), succeeds);
        // outcome.value is read in the success branch alone, since a failed task has no value to
        // give.
        if (succeeds) {
            QCOMPARE(outcome.value->accountNumber, QStringLiteral("5555666677778888"));
            QCOMPARE(outcome.value->me.status, SubscriptionStatus::none);
        } else {
            QCOMPARE(outcome.failure(), QStringLiteral("MalformedReplyException"));
        }
        // From here on the checks are the same for both rows: a failed createAccount() does not
        // mean that nobody is signed in.
        QCOMPARE(client_->token(), std::optional<QString>(QStringLiteral("t-new")));
        QCOMPARE(store_.value(BffClient::tokenKey),
                 std::optional<QString>(QStringLiteral("t-new")));
        QCOMPARE(client_->accountNumber(),
                 std::optional<QString>(QStringLiteral("5555666677778888")));
        QCOMPARE(store_.value(BffClient::accountNumberKey),
                 std::optional<QString>(QStringLiteral("5555666677778888")));
    }

    // The number in the first reply is the text "ignored" and the second reply has none. What gets
    // stored is the number the user typed, not one from the server.
    void loginStoresTokenAndNormalisedNumber_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("succeeds");

        QTest::newRow("complete reply")
            << QByteArray(R"({"token":"t-login","accountNumber":"ignored","me":{}})") << true;
        QTest::newRow("malformed me keeps the identity")
            << QByteArray(R"({"token":"t-login","me":[]})") << false;
    }

    void loginStoresTokenAndNormalisedNumber() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, succeeds);

        server_.enqueue(ScriptedReply::text(200, reply, "application/json"));
        // Hyphens and the space are taken out before the number is kept: "1234-5678 1234-5678"
        // becomes "1234567812345678". loadToken() was not called first, so login does not depend
        // on it.
        const auto outcome = runTask(client_->loginAccount(QStringLiteral("1234-5678 1234-5678")));
        QCOMPARE(outcome.succeeded(), succeeds);
        QCOMPARE(store_.value(BffClient::tokenKey),
                 std::optional<QString>(QStringLiteral("t-login")));
        QCOMPARE(store_.value(BffClient::accountNumberKey),
                 std::optional<QString>(QStringLiteral("1234567812345678")));
        QCOMPARE(client_->accountNumber(),
                 std::optional<QString>(QStringLiteral("1234567812345678")));
    }

    // The reply has a number but no token. The token is required before anything is kept, so the
    // number "1" must not reach the store either, which would leave half an identity.
    void replyWithoutTokenStoresNothing() {
        server_.enqueue(ScriptedReply::json(200, jsonObject(R"({"accountNumber":"1","me":{}})")));
        const auto outcome = runTask(client_->createAccount());
        QCOMPARE(outcome.failure(), QStringLiteral("MalformedReplyException"));
        QVERIFY(!store_.value(BffClient::tokenKey).has_value());
        QVERIFY(!store_.value(BffClient::accountNumberKey).has_value());
        QVERIFY(!client_->token().has_value());
    }

    // Shows the order inside login: the field changes first, then the store is written. When the
    // write of the token fails, the caller gets the store's error while the client already holds
    // t-x. That token lasts as long as this client does, because a new one would find nothing in
    // the store.
    void storeWriteFailurePassesOnAfterTheFieldChanged() {
        store_.failWithCode(Operation::write, QStringLiteral("AccessDenied"), BffClient::tokenKey);
        server_.enqueue(ScriptedReply::json(200, jsonObject(R"({"token":"t-x","me":{}})")));
        const auto outcome = runTask(client_->loginAccount(QStringLiteral("1111222233334444")));
        QCOMPARE(outcome.failure(), QStringLiteral("SecureStoreError code=AccessDenied"));
        QCOMPARE(client_->token(), std::optional<QString>(QStringLiteral("t-x")));
        QVERIFY(!store_.value(BffClient::tokenKey).has_value());
    }

    // Signing out removes token and number from memory and store. The device id belongs to the
    // installation and not to the account, so it stays in both places.
    void clearIdentityKeepsTheDeviceId() {
        seeded::intoStore(store_);
        QVERIFY(succeeds(client_->loadToken()));
        QVERIFY(succeeds(client_->clearIdentity()));

        QVERIFY(!client_->token().has_value());
        QVERIFY(!client_->accountNumber().has_value());
        QCOMPARE(client_->deviceId(), std::optional<QString>(seeded::deviceId));
        QVERIFY(!store_.value(BffClient::tokenKey).has_value());
        QVERIFY(!store_.value(BffClient::accountNumberKey).has_value());
        QCOMPARE(store_.value(BffClient::deviceIdKey), std::optional<QString>(seeded::deviceId));
    }

    // Unlike clearIdentity(), this drops the token alone, so the account number is still at hand
    // for the next login.
    void clearTokenKeepsTheNumber() {
        seeded::intoStore(store_);
        QVERIFY(succeeds(client_->loadToken()));
        QVERIFY(succeeds(client_->clearToken()));
        QVERIFY(!client_->token().has_value());
        QVERIFY(!store_.value(BffClient::tokenKey).has_value());
        QCOMPARE(client_->accountNumber(), std::optional<QString>(seeded::accountNumber));
        QCOMPARE(store_.value(BffClient::accountNumberKey),
                 std::optional<QString>(seeded::accountNumber));
    }

    // Both fields are empty although removing the number failed, so the client counts as signed
    // out whatever the store does. The error still reaches the caller, because an entry may remain
    // in the store and a later loadToken() could bring it back.
    void clearIdentityFailurePassesOn() {
        seeded::intoStore(store_);
        QVERIFY(succeeds(client_->loadToken()));
        store_.failWithCode(Operation::remove, QStringLiteral("CouldNotDeleteEntry"),
                            BffClient::accountNumberKey);
        const auto outcome = runTask(client_->clearIdentity());
        QCOMPARE(outcome.failure(), QStringLiteral("SecureStoreError code=CouldNotDeleteEntry"));
        QVERIFY(!client_->token().has_value());
        QVERIFY(!client_->accountNumber().has_value());
    }

    void sameDeviceIdAfterSignOutAndNewLogin() {
        seeded::intoStore(store_);
        QVERIFY(succeeds(client_->loadToken()));
        QVERIFY(succeeds(client_->clearIdentity()));
        // Replies are handed out in the order they were queued: this one answers the login, the
        // next one the me() call.
        server_.enqueue(ScriptedReply::json(200, jsonObject(R"({"token":"t-second","me":{}})")));
        server_.enqueue(ScriptedReply::json(200, QJsonObject{}));
        QVERIFY(succeeds(client_->loginAccount(QStringLiteral("9999000011112222"))));
        QVERIFY(succeeds(client_->me()));

        QCOMPARE(server_.requests().size(), 2);
        // Index 1 is the me() request, the first one sent with the new token. It has to carry the
        // new token together with the device id from before the sign-out.
        const RecordedRequest& me = server_.requests().at(1);
        QCOMPARE(me.header("Authorization"), QByteArray("Bearer t-second"));
        QCOMPARE(me.header("X-Device-Id"), seeded::deviceId.toUtf8());
    }

    // The rows rest on the order of reading: the token first, then the number. If the token fails,
    // neither is loaded; if the number fails, the token is already in the client.
    void loadTokenStoreFailures_data() {
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<bool>("storageError");  // false: some other failure
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("tokenLoaded");

        // A store error with a code becomes SecureStorageUnavailableException when loadToken()
        // reads. Writing and removing behave differently: there the SecureStoreError itself
        // reaches the caller, as the tests above show.
        QTest::newRow("token read fails")
            << BffClient::tokenKey << true
            << QStringLiteral("SecureStorageUnavailableException message=NoBackendAvailable")
            << false;
        QTest::newRow("number read fails, token already read")
            << BffClient::accountNumberKey << true
            << QStringLiteral("SecureStorageUnavailableException message=NoBackendAvailable")
            << true;
        QTest::newRow("other failure passes on unchanged")
            << BffClient::tokenKey << false << QStringLiteral("std::exception decrypt failed")
            << false;
    }

    void loadTokenStoreFailures() {
        QFETCH(QString, failingKey);
        QFETCH(bool, storageError);
        QFETCH(QString, expected);
        QFETCH(bool, tokenLoaded);

        seeded::intoStore(store_);
        if (storageError) {
            store_.failWithCode(Operation::read, QStringLiteral("NoBackendAvailable"), failingKey);
        } else {
            // A plain std::runtime_error has no store code, so loadToken() must not turn it into
            // the exception for an unavailable store.
            store_.fail(Operation::read,
                        std::make_exception_ptr(std::runtime_error("decrypt failed")), failingKey);
        }
        const auto outcome = runTask(client_->loadToken());
        QCOMPARE(outcome.failure(), expected);
        QCOMPARE(client_->token().has_value(), tokenLoaded);
        // True for each row: either its own read failed or the one before it did.
        QVERIFY(!client_->accountNumber().has_value());

        // A retry after the store recovered loads everything.
        store_.clearFailures();
        // The same client is used again, so a failed load must not be remembered as done, and a
        // half-loaded identity must be completed.
        QVERIFY(succeeds(client_->loadToken()));
        QCOMPARE(client_->token(), std::optional<QString>(seeded::token));
        QCOMPARE(client_->accountNumber(), std::optional<QString>(seeded::accountNumber));
        QCOMPARE(client_->deviceId(), std::optional<QString>(seeded::deviceId));
    }

    // The id has two ways to fail. Reading can fail while one is stored. Writing matters when none
    // is stored, because then a new one is made; hence stored is false in that row.
    void deviceIdFailuresAreSilent_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("stored");

        QTest::newRow("reading the id fails") << int(Operation::read) << true;
        QTest::newRow("writing a new id fails") << int(Operation::write) << false;
    }

    void deviceIdFailuresAreSilent() {
        QFETCH(int, operation);
        QFETCH(bool, stored);

        store_.set(BffClient::tokenKey, seeded::token);
        if (stored) {
            store_.set(BffClient::deviceIdKey, seeded::deviceId);
        }
        store_.failWithCode(static_cast<Operation>(operation), QStringLiteral("AccessDenied"),
                            BffClient::deviceIdKey);
        // A trouble with the device id alone must not keep the user signed out: loadToken()
        // succeeds and the token is there.
        QVERIFY(succeeds(client_->loadToken()));
        QCOMPARE(client_->token(), std::optional<QString>(seeded::token));
        // Also holds when writing failed: an id that could not be saved is not offered, since the
        // next start would make another one and the backend would see two devices.
        QVERIFY(!client_->deviceId().has_value());

        // The next use tries again and succeeds once the store does.
        store_.clearFailures();
        server_.enqueue(ScriptedReply::json(201, QJsonObject{}));
        QVERIFY(succeeds(client_->registerDevice()));
        QVERIFY(client_->deviceId().has_value());
        // After a failed read the stored id has to come back. Making a new one at that point would
        // overwrite it. In the other row nothing was stored, so whichever new id was made is
        // accepted.
        if (stored) {
            QCOMPARE(client_->deviceId(), std::optional<QString>(seeded::deviceId));
        }
        QCOMPARE(store_.value(BffClient::deviceIdKey), client_->deviceId());
        QCOMPARE(server_.requests().size(), 1);
        // The id sent to the backend must be the one now in the store. The dereference below
        // relies on the has_value() check above.
        QCOMPARE(server_.requests()
                     .first()
                     .jsonBody()
                     .toObject()
                     .value(QStringLiteral("deviceId"))
                     .toString(),
                 *client_->deviceId());
    }
};

QTEST_GUILESS_MAIN(BffIdentityTest)
#include "tst_bff_identity.moc"
