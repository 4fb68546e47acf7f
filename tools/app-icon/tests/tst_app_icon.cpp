// The app's icon at every size the package ships: the picture is square, the mark lies where
// the design grid puts it, the tile shows through the mark's gaps and beside it, and the
// rounded corners stay transparent. And the SVG path data of the scalable copy, on paths
// whose coordinates can be written down.

#include <QPainterPath>
#include <QTest>

#include "app_icon.h"
#include "svg_path_data.h"

namespace {

const QColor tileColor = QColor::fromRgba(0xFF0B1210);
const QColor markColor = QColor::fromRgba(0xFF2DD4BF);

// A point of the 240 × 240 design grid and the colour the icon has there. Each point sits so
// deep inside its region that the pixel holding it is covered whole, even at 16 pixels.
struct GridSample {
    const char* where;
    QPointF point;
    QColor expected;
};

const GridSample samples[] = {
    {"the mark's left piece", {60, 50}, markColor},
    {"the mark's bottom-right piece", {180, 180}, markColor},
    {"the mark's vertical gap", {120, 40}, tileColor},
    {"the tile beside the mark", {12, 120}, tileColor},
    {"outside the tile's rounded corner", {2, 2}, QColor(Qt::transparent)},
    {"outside the tile's opposite corner", {238, 238}, QColor(Qt::transparent)},
};

}  // namespace

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void drawsTheMarkOnTheTile_data() {
        QTest::addColumn<int>("side");
        for (const int side : {16, 32, 48, 64, 128, 256, 512}) {
            QTest::addRow("%d px", side) << side;
        }
    }

    void drawsTheMarkOnTheTile() {
        QFETCH(int, side);
        const QImage image = AppIcon(tileColor, markColor).image(side);
        QCOMPARE(image.size(), QSize(side, side));
        for (const GridSample& sample : samples) {
            // The pixel that holds the point: truncated, not rounded to the nearest corner.
            const QPointF scaled = sample.point * side / ZemoraMarkPainter::gridSize;
            const QPoint pixel(static_cast<int>(scaled.x()), static_cast<int>(scaled.y()));
            const QColor found = image.pixelColor(pixel);
            // Transparent is transparent whatever its colour channels say.
            const QRgb foundValue = found.alpha() == 0 ? 0 : found.rgba();
            const QRgb expectedValue = sample.expected.alpha() == 0 ? 0 : sample.expected.rgba();
            QVERIFY2(foundValue == expectedValue,
                     qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                                    .arg(QString::fromLatin1(sample.where))
                                    .arg(pixel.x())
                                    .arg(pixel.y())
                                    .arg(found.name(QColor::HexArgb),
                                         sample.expected.name(QColor::HexArgb))));
        }
    }

    void writesSvgPathData_data() {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QString>("expected");

        QPainterPath square;
        square.addRect(0, 0, 10, 10);
        QTest::addRow("closed square")
            << square << QStringLiteral("M0 0 L10 0 L10 10 L0 10 L0 0 Z");

        QPainterPath twoPieces;
        twoPieces.moveTo(1.5, 2);
        twoPieces.lineTo(3, 4.25);
        twoPieces.moveTo(-5, 6);
        twoPieces.lineTo(7, 8);
        QTest::addRow("each subpath closed")
            << twoPieces << QStringLiteral("M1.5 2 L3 4.25 Z M-5 6 L7 8 Z");

        QPainterPath curve({0, 0});
        curve.cubicTo(1, 2, 3, 4, 5, 6);
        QTest::addRow("a cubic curve's three points in order")
            << curve << QStringLiteral("M0 0 C1 2 3 4 5 6 Z");

        QPainterPath fine({1.0 / 3, 2.0 / 3});
        fine.lineTo(-0.0001, 10);
        QTest::addRow("three decimals, no negative zero")
            << fine << QStringLiteral("M0.333 0.667 L0 10 Z");

        QTest::addRow("empty path") << QPainterPath() << QString();
    }

    void writesSvgPathData() {
        QFETCH(QPainterPath, path);
        QFETCH(QString, expected);
        QCOMPARE(svgPathData(path), expected);
    }
};

QTEST_GUILESS_MAIN(AppIconTest)
#include "tst_app_icon.moc"
