/*
 * Hands an image to zbar as tightly packed grey bytes and collects the text of each QR code it
 * reports.
 */
#include "support/qr_reader.h"

#include <zbar.h>

#include <memory>

QStringList readQrCodes(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // zbar wants the rows packed, without the padding QImage may add to each line.
    QByteArray packed;
    packed.reserve(grey.width() * grey.height());
    for (int row = 0; row < grey.height(); ++row) {
        packed.append(reinterpret_cast<const char*>(grey.constScanLine(row)), grey.width());
    }

    const std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)>
        scanner(zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // ZBAR_NONE addresses all code types, so this switches everything off and has to come before
    // QR is switched on.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    const std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> frame(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    // "Y800": eight-bit grey, one byte a pixel, the four letters packed lowest byte first.
    constexpr unsigned long y800 =
        'Y' | ('8' << 8) | ('0' << 16) | (static_cast<unsigned long>('0') << 24);
    zbar::zbar_image_set_format(frame.get(), y800);
    zbar::zbar_image_set_size(frame.get(), unsigned(grey.width()), unsigned(grey.height()));
    // The null handler means that zbar does not free the bytes. They stay owned by `packed`, which
    // is declared before the frame and so outlives it.
    zbar::zbar_image_set_data(frame.get(), packed.constData(), unsigned(packed.size()), nullptr);

    QStringList texts;
    // Zero means nothing was found and a negative result a failed scan; both give an empty list.
    if (zbar::zbar_scan_image(scanner.get(), frame.get()) <= 0) {
        return texts;
    }
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(frame.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_QRCODE) {
            texts << QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                       int(zbar::zbar_symbol_get_data_length(symbol)));
        }
    }
    return texts;
}
