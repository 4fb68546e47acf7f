#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

// Paints the brand mark: three filled pieces designed on a 240 × 240 grid that together form a
// square with rounded outer corners, cut by a vertical gap and by a horizontal band ending in a
// half-round notch. Holds only the colour, so two painters of the same colour paint the same
// mark.
class ZemoraMarkPainter {
public:
    // The side of the design grid.
    static constexpr qreal gridSize = 240;

    explicit ZemoraMarkPainter(QColor color) : color_(color) {}

    QColor color() const { return color_; }

    // Scales the grid by the width alone (the height of `size` is not used, so an area wider
    // than tall is overflowed below rather than shrunk to fit) and fills the pieces in the
    // colour, anti-aliased, with the colour's own opacity.
    void paint(QPainter& painter, QSizeF size) const;

    // True exactly when this painter's colour differs in value from the previous one's.
    bool shouldRepaint(const ZemoraMarkPainter& previous) const;

    // The three pieces in grid coordinates, in the order they are filled.
    static QPainterPath leftPiece();
    static QPainterPath topRightPiece();
    static QPainterPath bottomRightPiece();

private:
    QColor color_;
};
