#include "components/qr_matrix.h"

#include <qrencode.h>

#include <memory>

std::optional<QrMatrix> QrMatrix::encode(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the encoder pick the smallest version that fits; the byte-mode hint
    // still lets it code runs of digits in the denser numeric mode.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        return std::nullopt;
    }
    const int size = code->width;
    std::vector<bool> dark(std::size_t(size * size));
    for (std::size_t i = 0; i < dark.size(); ++i) {
        // The lowest bit of each byte tells a dark module; the others describe its role.
        dark[i] = (code->data[i] & 1) != 0;
    }
    return QrMatrix(size, std::move(dark));
}
