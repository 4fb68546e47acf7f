/*
 * Encodes text into a module matrix when the text changes and paints that matrix centred in the
 * item. Repaints after a resize, margin or colour change reuse the stored matrix.
 */
#include "components/qr_code_item.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setImplicitSize(150, 150);
}

void QrCodeItem::setText(const QString& text) {
    if (text_ == text) {
        return;
    }
    text_ = text;
    // Set before textChanged is emitted, because modules() is read from the matrix and shares that
    // signal.
    matrix_ = QrMatrix::encode(text_);
    emit textChanged();
    update();
}

void QrCodeItem::setMargin(qreal margin) {
    if (margin_ == margin) {
        return;
    }
    margin_ = margin;
    emit marginChanged();
    update();
}

void QrCodeItem::setColor(const QColor& color) {
    if (color_ == color) {
        return;
    }
    color_ = color;
    emit colorChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter) {
    if (!matrix_) {
        return;
    }
    // A 200 by 150 item with margin 10 gives side 130 and origin (35, 10).
    const qreal side = std::min(width(), height()) - 2 * margin_;
    if (side <= 0) {
        return;
    }
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    paintModules(*painter, *matrix_, origin, side, color_);
}

void QrCodeItem::paintModules(QPainter& painter, const QrMatrix& matrix, QPointF origin, qreal side,
                              const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const qreal step = side / matrix.size();
    // Rounds each edge from the origin rather than adding up rounded widths, so neighbours share
    // an edge and errors do not build up. With side 100, 21 modules and origin 0, edges fall at 0,
    // 5, 10, 14: widths vary by a pixel but leave no gaps.
    const auto edge = [step](qreal start, int index) {
        return int(std::lround(start + index * step));
    };
    for (int row = 0; row < matrix.size(); ++row) {
        const int top = edge(origin.y(), row);
        const int bottom = edge(origin.y(), row + 1);
        for (int column = 0; column < matrix.size(); ++column) {
            if (!matrix.dark(column, row)) {
                continue;
            }
            const int left = edge(origin.x(), column);
            const int right = edge(origin.x(), column + 1);
            painter.fillRect(QRect(left, top, right - left, bottom - top), color);
        }
    }
    painter.restore();
}
