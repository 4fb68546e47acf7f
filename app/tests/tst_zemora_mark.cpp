// The brand mark painted onto an image, without a window: where its three pieces are coloured
// and where its gaps, notch and rounded corners stay empty, at full and half scale; the width
// alone setting the scale; and when a new painter has to repaint.

#include <QImage>
#include <QPainter>
#include <QTest>

#include "components/zemora_mark_painter.h"

namespace {

const QColor markColor = QColor::fromRgba(0xFF2DD4BF);

// Points on the 240 × 240 design grid and whether the mark covers them.
struct GridPoint {
    const char* where;
    QPointF point;
    bool covered;
};

const GridPoint gridPoints[] = {
    {"left piece, upper arm", {60, 50}, true},
    {"left piece, beside the notch", {70, 96}, true},
    {"left piece, lower arm", {60, 180}, true},
    {"left piece, above the notch", {96, 70}, true},
    {"left piece, below the notch", {96, 122}, true},
    {"top-right piece", {180, 50}, true},
    {"top-right piece, near its corner", {200, 45}, true},
    {"bottom-right piece", {180, 180}, true},
    {"bottom-right piece, near its corner", {200, 195}, true},
    {"vertical gap, top", {120, 40}, false},
    {"vertical gap, bottom", {120, 200}, false},
    {"horizontal band", {176, 96}, false},
    {"horizontal band at the gap", {120, 96}, false},
    {"notch", {92, 96}, false},
    {"notch, near its round end", {84, 96}, false},
    {"outside the top-left corner arc", {28, 28}, false},
    {"outside the bottom-left corner arc", {28, 212}, false},
    {"outside the top-right corner arc", {212, 28}, false},
    {"outside the bottom-right corner arc", {212, 212}, false},
    {"left of the square", {12, 120}, false},
    {"right of the square", {228, 120}, false},
};

QImage paintedMark(const ZemoraMarkPainter& painter, QSize image, QSizeF area) {
    QImage canvas(image, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    painter.paint(p, area);
    return canvas;
}

}  // namespace

class ZemoraMarkTest : public QObject {
    Q_OBJECT

private slots:
    void coversItsPiecesOnly_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QPointF>("gridPoint");
        QTest::addColumn<bool>("covered");
        for (const int side : {240, 120}) {
            for (const GridPoint& p : gridPoints) {
                QTest::addRow("%d: %s", side, p.where) << side << p.point << p.covered;
            }
        }
    }

    void coversItsPiecesOnly() {
        QFETCH(int, side);
        QFETCH(QPointF, gridPoint);
        QFETCH(bool, covered);
        const QImage image =
            paintedMark(ZemoraMarkPainter(markColor), QSize(side, side), QSizeF(side, side));
        const QPoint pixel = (gridPoint * side / ZemoraMarkPainter::gridSize).toPoint();

        const QColor expected = covered ? markColor : QColor(Qt::transparent);
        QCOMPARE(image.pixelColor(pixel).rgba(), expected.rgba());
    }

    // An area wider than tall is scaled by its width alone: the mark runs on below the
    // area's height instead of shrinking into it.
    void wideAreaOverflowsItsHeight() {
        const QImage image =
            paintedMark(ZemoraMarkPainter(markColor), QSize(240, 240), QSizeF(240, 100));

        QCOMPARE(image.pixelColor(60, 180).rgba(), markColor.rgba());
        QCOMPARE(image.pixelColor(180, 180).rgba(), markColor.rgba());
        QCOMPARE(image.pixelColor(120, 180).rgba(), QColor(Qt::transparent).rgba());
    }

    void keepsTheColoursOpacity() {
        const QColor translucent(0x2D, 0xD4, 0xBF, 0x80);
        const QImage image =
            paintedMark(ZemoraMarkPainter(translucent), QSize(240, 240), QSizeF(240, 240));

        const QColor painted = image.pixelColor(60, 180);
        QCOMPARE(painted.alpha(), 0x80);
        // Blending at half opacity may round each channel by one step.
        QVERIFY2(qAbs(painted.red() - translucent.red()) <= 1 &&
                     qAbs(painted.green() - translucent.green()) <= 1 &&
                     qAbs(painted.blue() - translucent.blue()) <= 1,
                 qPrintable(painted.name(QColor::HexArgb)));
    }

    void repaintsOnlyForAnotherColour_data() {
        QTest::addColumn<QColor>("previous");
        QTest::addColumn<QColor>("next");
        QTest::addColumn<bool>("repaint");
        QTest::newRow("same colour") << markColor << QColor::fromRgba(0xFF2DD4BF) << false;
        QTest::newRow("same colour through another model")
            << markColor << markColor.toHsv() << false;
        QTest::newRow("same colour from a name") << markColor << QColor(u"#2dd4bf") << false;
        QTest::newRow("another colour") << markColor << QColor::fromRgba(0xFF14B8A6) << true;
        QTest::newRow("another opacity") << markColor << QColor::fromRgba(0x802DD4BF) << true;
    }

    void repaintsOnlyForAnotherColour() {
        QFETCH(QColor, previous);
        QFETCH(QColor, next);
        QFETCH(bool, repaint);
        QCOMPARE(ZemoraMarkPainter(next).shouldRepaint(ZemoraMarkPainter(previous)), repaint);
    }
};

QTEST_GUILESS_MAIN(ZemoraMarkTest)
#include "tst_zemora_mark.moc"
