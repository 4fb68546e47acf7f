#pragma once

#include <QString>
#include <QtGlobal>

// The amounts and the time left the update card shows under its progress bar.
namespace UpdateCardFormat {

// Bytes in MB (2^20 bytes) with exactly one digit after the point: 1572864 → "1.5".
QString _mb(qint64 bytes);

// The time the rest of the download takes at the speed so far, rounded to the nearest whole
// unit (halves away from zero): under a minute in seconds ("59 s"), from an hour in hours
// ("2 h"), otherwise in minutes ("60 min" for 3599 s). Empty when there is no speed yet.
QString _timeLeft(qint64 totalBytes, qint64 receivedBytes, double bytesPerSecond);

}  // namespace UpdateCardFormat
