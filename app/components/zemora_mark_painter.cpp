#include "components/zemora_mark_painter.h"

#include <QPainter>

// QPainterPath::arcTo takes the bounding square of the arc's circle, the start angle and the
// sweep in degrees, 0 at three o'clock and positive counter-clockwise as seen on the screen
// (y grows downwards). Every corner arc below is a quarter turn around its corner's centre; the
// notch is the half turn around (96, 96) that passes through its leftmost point (80, 96).

QPainterPath ZemoraMarkPainter::leftPiece() {
    QPainterPath path({104, 24});
    path.lineTo(72, 24);
    // Counter-clockwise, centre (72, 72): from the top of the circle to its left.
    path.arcTo(QRectF(24, 24, 96, 96), 90, 90);
    path.lineTo(24, 168);
    // Counter-clockwise, centre (72, 168): from the left of the circle to its bottom.
    path.arcTo(QRectF(24, 120, 96, 96), 180, 90);
    path.lineTo(104, 216);
    path.lineTo(104, 112);
    path.lineTo(96, 112);
    // Clockwise, centre (96, 96): from the bottom through the left to the top.
    path.arcTo(QRectF(80, 80, 32, 32), 270, -180);
    path.lineTo(104, 80);
    path.closeSubpath();
    return path;
}

QPainterPath ZemoraMarkPainter::topRightPiece() {
    QPainterPath path({136, 24});
    path.lineTo(168, 24);
    // Clockwise, centre (168, 72): from the top of the circle to its right.
    path.arcTo(QRectF(120, 24, 96, 96), 90, -90);
    path.lineTo(216, 80);
    path.lineTo(136, 80);
    path.closeSubpath();
    return path;
}

QPainterPath ZemoraMarkPainter::bottomRightPiece() {
    QPainterPath path({216, 112});
    path.lineTo(216, 168);
    // Clockwise, centre (168, 168): from the right of the circle to its bottom.
    path.arcTo(QRectF(120, 120, 96, 96), 0, -90);
    path.lineTo(136, 216);
    path.lineTo(136, 112);
    path.closeSubpath();
    return path;
}

void ZemoraMarkPainter::paint(QPainter& painter, QSizeF size) const {
    const qreal scale = size.width() / gridSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    for (const QPainterPath& piece : {leftPiece(), topRightPiece(), bottomRightPiece()}) {
        painter.fillPath(piece, color_);
    }
    painter.restore();
}

bool ZemoraMarkPainter::shouldRepaint(const ZemoraMarkPainter& previous) const {
    // By its ARGB value: the same colour reached through another colour model or a name is the
    // same colour.
    return color_.rgba() != previous.color_.rgba();
}
