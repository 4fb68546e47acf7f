/*
 * Wraps the mark's painter in a Qt Quick item. Painting uses the item's current width and height,
 * which a layout may set apart from the implicit size.
 */
#include "components/zemora_mark.h"

ZemoraMark::ZemoraMark(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ZemoraMark::setMarkSize(qreal size) {
    if (markSize_ == size) {
        return;
    }
    markSize_ = size;
    // A new layout: the geometry change that follows repaints.
    setImplicitSize(size, size);
    emit sizeChanged();
}

void ZemoraMark::setColor(const QColor& color) {
    const ZemoraMarkPainter next(color);
    // Compares by colour value, so assigning an equal colour neither repaints nor signals.
    if (!next.shouldRepaint(painter_)) {
        return;
    }
    painter_ = next;
    update();
    emit colorChanged();
}

void ZemoraMark::paint(QPainter* painter) {
    painter_.paint(*painter, QSizeF(width(), height()));
}

void ZemoraMark::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the painted image valid; only a new size needs a repaint.
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}
