#include "core/keychain_secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

#include "core/secure_store_error.h"

namespace {

// Turns the library's enum into the text that SecureStoreError carries as its code. With no
// default case the compiler can warn about an unhandled enumerator, and such a value still ends up
// as "OtherError".
QString errorCode(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError:
            return QStringLiteral("NoError");
        case QKeychain::EntryNotFound:
            return QStringLiteral("EntryNotFound");
        case QKeychain::CouldNotDeleteEntry:
            return QStringLiteral("CouldNotDeleteEntry");
        case QKeychain::AccessDeniedByUser:
            return QStringLiteral("AccessDeniedByUser");
        case QKeychain::AccessDenied:
            return QStringLiteral("AccessDenied");
        case QKeychain::NoBackendAvailable:
            return QStringLiteral("NoBackendAvailable");
        case QKeychain::NotImplemented:
            return QStringLiteral("NotImplemented");
        case QKeychain::OtherError:
            break;
    }
    return QStringLiteral("OtherError");
}

// The coroutine can resume while the job is still emitting finished, so destruction waits for the
// event loop instead of happening inside that signal.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobType>
using JobPointer = std::unique_ptr<JobType, DeleteLater>;

// The name of the entry for a key. The Secret Service keeps the service and the key apart;
// the library names a Windows credential by the key alone, so there the service is put in
// front of it: "zemora/zemora_session", never a bare "zemora_session" that any other program's
// entry of that name would be.
QString entryName(const QString& service, const QString& key) {
#ifdef Q_OS_WIN
    return service + QLatin1Char('/') + key;
#else
    Q_UNUSED(service);
    return key;
#endif
}

template <typename JobType>
JobPointer<JobType> makeJob(const QString& service, const QString& key) {
    JobPointer<JobType> job(new JobType(service));
    // The job is owned here, so it must outlive its own finished signal.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(entryName(service, key));
    return job;
}

// Starts the job and waits until it has finished, whether it finishes later from the
// event loop or at once inside start().
QCoro::Task<> run(QKeychain::Job* job) {
    // Listening before start() catches a job that finishes at once; awaiting the signal after that
    // would never end. Shared ownership keeps the flag valid for as long as the lambda exists.
    auto finishedEarly = std::make_shared<bool>(false);
    const QMetaObject::Connection early = QObject::connect(
        job, &QKeychain::Job::finished, job, [finishedEarly] { *finishedEarly = true; });
    job->start();
    if (!*finishedEarly) {
        co_await qCoro(job, &QKeychain::Job::finished);
    }
    QObject::disconnect(early);
}

// The error code and text are copied into the exception before unwinding releases the job.
[[noreturn]] void fail(const QKeychain::Job& job) {
    throw SecureStoreError(errorCode(job.error()), job.errorString());
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    co_await run(job.get());
    // A missing key is an ordinary answer here, so it is tested before the general error check.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        fail(*job);
    }
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    co_await run(job.get());
    // Nothing stored under the key is the state the caller asked for.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        fail(*job);
    }
}
