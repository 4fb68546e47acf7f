/*
 * Paints the mark afresh for each listed side and gathers the pictures into one icon.
 */
#include "app/tray_icon_image.h"

#include <QPainter>
#include <QPixmap>

#include "components/zemora_mark_painter.h"

QImage TrayIconImage::at(int side, const QColor& tint) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this, stray pixels would surround the mark.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ZemoraMarkPainter(tint).paint(painter, QSizeF(side, side));
    painter.end();
    return image;
}

QIcon TrayIconImage::of(const QColor& tint) {
    QIcon icon;
    for (const int side : sides) {
        icon.addPixmap(QPixmap::fromImage(at(side, tint)));
    }
    return icon;
}
