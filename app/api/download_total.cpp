/*
 * Yields a length only when it can be compared with the bytes received: "5120" gives 5120, but
 * with "GZIP" it gives -1.
 */
#include "api/download_total.h"

qint64 expectedDownloadTotal(const QByteArray& contentLength, const QByteArray& contentEncoding) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding == "gzip" || encoding == "deflate" || encoding == "compress") {
        return -1;
    }
    bool ok = false;
    const qint64 length = contentLength.trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}
