#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

class BffClient;

// Every endpoint operation of BffClient by name, called with fixed arguments, so that
// tables of cases can name the operation in a column:
//   loginAccount("1234 5678-1234 5678"), linkEmailStart/recoveryStart("user@example.org"),
//   linkEmailVerify/recoveryVerify("123456", "req-1"), subscription(true, "de-fra"),
//   revokeDevice("dev-2"), redeem("ABCD-EFGH-JKLM"), latestAppUpdate("windows", none, "x86_64").
QStringList bffOperationNames();
// Runs the named operation and drops its result.
QCoro::Task<> callBffOperation(BffClient& client, QString name);
