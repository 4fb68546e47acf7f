#pragma once

#include <QString>
#include <exception>

// A short, comparable description of a failure for test tables: the exception's type and
// what it carries, e.g. "ThrottledException retryAfterSec=7", "BffHttpError status=429",
// "BffHttpError status=none", "OtpExpiredException".
QString failureSummary(std::exception_ptr error);
