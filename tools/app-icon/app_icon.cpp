/*
 * Draws a rounded tile with the mark on it, either as pixels or as SVG text. Both forms use the
 * same tile path on the design grid: the image scales it to the wanted side, while the SVG keeps
 * grid coordinates and leaves scaling to its viewer. The tile comes first in both, because later
 * shapes cover earlier ones.
 */
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

#include "svg_path_data.h"

namespace {

QPainterPath tilePath() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, ZemoraMarkPainter::gridSize, ZemoraMarkPainter::gridSize),
                        AppIcon::tileRadius, AppIcon::tileRadius);
    return path;
}

// "#rrggbb" and, for a translucent colour, its opacity: SVG 1.1 readers do not all take
// "#rrggbbaa".
QString svgFill(const QColor& color) {
    QString fill = QStringLiteral("fill=\"%1\"").arg(color.name(QColor::HexRgb));
    // Alpha 51 adds fill-opacity="0.2"; an opaque colour needs nothing, since SVG's default is 1.
    if (color.alpha() != 255) {
        fill += QStringLiteral(" fill-opacity=\"%1\"").arg(color.alphaF());
    }
    return fill;
}

}  // namespace

AppIcon::AppIcon(QColor tileColor, QColor markColor) : tileColor_(tileColor), mark_(markColor) {}

QImage AppIcon::image(int side) const {
    QImage canvas(side, side, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // On the 240 grid, side 480 gives scale 2, so the corner radius of 52 becomes 104 pixels.
    const qreal scale = side / ZemoraMarkPainter::gridSize;
    painter.scale(scale, scale);
    painter.fillPath(tilePath(), tileColor_);
    // Drops the grid scale, because the mark is given its size in pixels.
    painter.restore();
    mark_.paint(painter, QSizeF(side, side));
    return canvas;
}

QString AppIcon::svg() const {
    const QString grid = QString::number(ZemoraMarkPainter::gridSize);
    QString text = QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                       "viewBox=\"0 0 %1 %1\">\n")
                       .arg(grid);
    text +=
        QStringLiteral("  <path %1 d=\"%2\"/>\n").arg(svgFill(tileColor_), svgPathData(tilePath()));
    for (const QPainterPath& piece :
         {ZemoraMarkPainter::leftPiece(), ZemoraMarkPainter::topRightPiece(),
          ZemoraMarkPainter::bottomRightPiece()}) {
        text += QStringLiteral("  <path %1 d=\"%2\"/>\n")
                    .arg(svgFill(mark_.color()), svgPathData(piece));
    }
    text += QStringLiteral("</svg>\n");
    return text;
}
