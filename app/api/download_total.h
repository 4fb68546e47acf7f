#pragma once

#include <QByteArray>

// The size a download announces: its Content-Length, or -1 when that is missing or
// describes compressed bytes (Content-Encoding gzip, deflate or compress), which arrive
// decompressed and so in a different number.
qint64 expectedDownloadTotal(const QByteArray& contentLength, const QByteArray& contentEncoding);
