#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "components/zemora_mark_painter.h"

// The app's icon as desktops show it in their menus and task bars: the brand mark, painted by
// the app's own mark painter, on a rounded tile, the way the splash screen shows the mark on
// the page. Drawn on the mark's 240 × 240 design grid, so every size and the scalable copy
// are the same picture.
class AppIcon {
public:
    // The corner radius of the tile on the design grid.
    static constexpr qreal tileRadius = 52;

    AppIcon(QColor tileColor, QColor markColor);

    // The icon as a square image of `side` pixels; outside the tile's rounded corners it is
    // transparent.
    QImage image(int side) const;

    // The icon as an SVG document whose view box is the design grid.
    QString svg() const;

private:
    QColor tileColor_;
    ZemoraMarkPainter mark_;
};
