#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

#include "components/zemora_mark_painter.h"

// The brand mark as a view: a square of `size` logical pixels (its implicit size) painted in
// `color`. It repaints when the colour changes and when its geometry does; a colour of the same
// value leaves the mark as it is.
class ZemoraMark : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ markSize WRITE setMarkSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ZemoraMark(QQuickItem* parent = nullptr);

    // Named apart from QQuickItem's own size(), which is the item's current geometry.
    qreal markSize() const { return markSize_; }
    void setMarkSize(qreal size);
    QColor color() const { return painter_.color(); }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void sizeChanged();
    void colorChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    qreal markSize_ = 0;
    ZemoraMarkPainter painter_{Qt::black};
};
