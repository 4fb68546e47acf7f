// The product's secure store against a real Secret Service (gnome-keyring on a private
// session bus, see scripts/lib/with-keyring), and its failure without one.

#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTest>

#include "core/keychain_secure_store.h"
#include "core/secure_store_error.h"
#include "support/task_runner.h"

// Exercises the secure store's write, read and remove through tasks that are run to completion one
// at a time. The same program serves two environments, and an environment variable tells which one
// it is in: with a Secret Service the storing tests run, without one only the failure test does.
// The storing tests share one service name made up for the run, so they keep apart by using
// different keys. A read has two layers of result: whether the task succeeded, and whether an
// entry was there.
class KeychainSecureStoreTest : public QObject {
    Q_OBJECT

private:
    // A service name of its own per run, so that runs never see each other's entries.
    const QString service_ =
        QStringLiteral("zemora-test-%1")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Only the presence of the variable counts; its value is never looked at.
    const bool expectNoService_ = QProcessEnvironment::systemEnvironment().contains(
        QStringLiteral("ZEMORA_EXPECT_NO_SECRET_SERVICE"));

private slots:
    // QTest calls this before each test, and a skip here keeps the test body from running.
    void init() {
        const bool unavailableCase =
            QByteArray(QTest::currentTestFunction()) == "failsWithItsCodeWithoutAService";
        // Skips when the environment and the test do not match. With the variable set,
        // expectNoService_ is true and an ordinary test gives false, so it is skipped, while the
        // failure test gives true and runs.
        if (expectNoService_ != unavailableCase) {
            QSKIP(expectNoService_ ? "runs only with a Secret Service"
                                   : "runs only without a Secret Service");
        }
    }

    void writeReadOverwriteRemove_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        QTest::newRow("token") << QStringLiteral("token-abc") << QStringLiteral("token-def");
        QTest::newRow("non-ASCII text")
            << QStringLiteral("número ñ ü 🌐") << QStringLiteral("otra vez");
        // An empty text is a value like others: it must be read back as an entry that exists and
        // is empty, not as a missing one.
        QTest::newRow("empty text") << QString() << QStringLiteral("x");
    }

    // Takes one key through its whole life; each step relies on the one before, and the final
    // remove leaves nothing behind in the keyring.
    void writeReadOverwriteRemove() {
        QFETCH(QString, first);
        QFETCH(QString, second);

        KeychainSecureStore store(service_);
        // The row's name goes into the key, so rows never meet each other's entries under the
        // shared service name.
        const QString key = QStringLiteral("key-") + QString::fromLatin1(QTest::currentDataTag());

        QVERIFY2(runTask(store.write(key, first)).succeeded(), "first write");
        auto read = runTask(store.read(key));
        QVERIFY2(read.succeeded(), qPrintable(read.describe()));
        // The outer value is the task's result and the inner optional tells whether the key
        // exists, so this checks presence and text at once.
        QCOMPARE(*read.value, std::optional<QString>(first));

        QVERIFY2(runTask(store.write(key, second)).succeeded(), "overwrite");
        read = runTask(store.read(key));
        QCOMPARE(*read.value, std::optional<QString>(second));

        // A second store object (the next start of the app) sees the same entry.
        KeychainSecureStore again(service_);
        read = runTask(again.read(key));
        QCOMPARE(*read.value, std::optional<QString>(second));

        QVERIFY2(runTask(store.remove(key)).succeeded(), "remove");
        read = runTask(store.read(key));
        // After the removal the read must still succeed and carry no value: a missing key is an
        // answer, not an error.
        QVERIFY2(read.succeeded(), qPrintable(read.describe()));
        QVERIFY(!read.value->has_value());
    }

    void missingKeyReadsAsNothing() {
        KeychainSecureStore store(service_);
        const auto read = runTask(store.read(QStringLiteral("never-written")));
        QVERIFY2(read.succeeded(), qPrintable(read.describe()));
        QVERIFY(!read.value->has_value());
    }

    // Removing is idempotent, so a caller can clear a key without first checking that it exists.
    void removingAMissingKeySucceeds() {
        KeychainSecureStore store(service_);
        const auto removed = runTask(store.remove(QStringLiteral("never-written")));
        QVERIFY2(removed.succeeded(), qPrintable(removed.describe()));
    }

    void servicesAreSeparate() {
        KeychainSecureStore mine(service_);
        // Same key, different service name: the entry written through the first store must stay
        // invisible to this one.
        KeychainSecureStore other(service_ + QStringLiteral("-other"));
        QVERIFY(
            runTask(mine.write(QStringLiteral("shared-key"), QStringLiteral("mine"))).succeeded());
        const auto read = runTask(other.read(QStringLiteral("shared-key")));
        QVERIFY2(read.succeeded(), qPrintable(read.describe()));
        QVERIFY(!read.value->has_value());
        // Cleans up by hand, since the entry would otherwise outlive the test in the keyring.
        QVERIFY(runTask(mine.remove(QStringLiteral("shared-key"))).succeeded());
    }

    // Registered as its own test with no session bus: the store must fail (never fall
    // back to a plaintext file) and say why with a code.
    void failsWithItsCodeWithoutAService() {
        KeychainSecureStore store(service_);
        const auto write = runTask(store.write(QStringLiteral("k"), QStringLiteral("secret")));
        QVERIFY2(write.failed(), "a write succeeded without any protected store");
        const auto read = runTask(store.read(QStringLiteral("k")));
        // Empty unless the task failed with exactly this error type, so a read that succeeded or
        // failed in some other way is caught by the next check.
        const auto error = read.errorAs<SecureStoreError>();
        QVERIFY2(error.has_value(), qPrintable(read.describe()));
        QVERIFY(!error->code().isEmpty());
        // A failure must not carry the code that stands for success, which would tell the reader
        // nothing about the cause.
        QVERIFY(error->code() != QStringLiteral("NoError"));
    }
};

QTEST_GUILESS_MAIN(KeychainSecureStoreTest)
#include "tst_keychain_secure_store.moc"
