#pragma once

#include <QImage>
#include <QStringList>

// The texts of the QR codes a real reader (zbar) finds in `image`, read from its grey
// levels; empty when it finds none.
QStringList readQrCodes(const QImage& image);
