/*
 * Turns a stored exception into one line of text by throwing it again and letting the first
 * matching handler describe it.
 */
#include "support/failure_summary.h"

#include "api/bff_exceptions.h"
#include "api/bff_http_error.h"
#include "core/secure_store_error.h"

QString failureSummary(std::exception_ptr error) {
    // Rethrowing a null exception pointer is undefined, so the empty case is answered before the
    // try block.
    if (!error) {
        return QStringLiteral("no failure");
    }
    // Handlers are tried from top to bottom, so a handler for a base class must come after those
    // of its derived types. A new exception type belongs above BffException or std::exception if
    // it derives from them, or its own details are lost.
    try {
        std::rethrow_exception(error);
    } catch (const ThrottledException& e) {
        return QStringLiteral("ThrottledException retryAfterSec=%1").arg(e.retryAfterSec());
    } catch (const OtpThrottledException& e) {
        return QStringLiteral("OtpThrottledException retryAfterSec=%1").arg(e.retryAfterSec());
    } catch (const OtpInvalidCodeException& e) {
        return QStringLiteral("OtpInvalidCodeException attemptsLeft=%1").arg(e.attemptsLeft());
    } catch (const SecureStorageUnavailableException& e) {
        return QStringLiteral("SecureStorageUnavailableException message=%1").arg(e.message());
    } catch (const MalformedReplyException&) {
        return QStringLiteral("MalformedReplyException");
    } catch (const BffException& e) {
        // The members without a value have their type name as text form.
        return QString::fromUtf8(e.what());
    } catch (const BffHttpError& e) {
        return QStringLiteral("BffHttpError status=%1")
            .arg(e.statusCode() ? QString::number(*e.statusCode()) : QStringLiteral("none"));
    } catch (const SecureStoreError& e) {
        return QStringLiteral("SecureStoreError code=%1").arg(e.code());
    } catch (const std::exception& e) {
        return QStringLiteral("std::exception %1").arg(QString::fromUtf8(e.what()));
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
