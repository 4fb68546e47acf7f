// The QR code of the reveal screen: the encoder's choice of size, and the drawn code read
// back by a real reader (zbar), with the drawing confined to the area inside its margin.

#include <QImage>
#include <QPainter>
#include <QTest>

#include "components/qr_code_item.h"
#include "components/qr_matrix.h"
#include "support/qr_reader.h"

namespace {

// The item drawn at `side` × `side` onto a transparent image.
QImage drawn(const QString& text, int side, qreal margin) {
    QrCodeItem item;
    item.setSize(QSizeF(side, side));
    item.setMargin(margin);
    item.setText(text);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    return image;
}

// `image` laid on white, with `border` more white around it, as the reveal screen shows it.
QImage onWhite(const QImage& image, int border) {
    QImage page(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(border, border, image);
    return page;
}

}  // namespace

class QrCodeTest : public QObject {
    Q_OBJECT

private slots:
    void encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modules");
        // 16 digits fit the smallest version (21 modules) at level L.
        QTest::newRow("an account number") << "1234567890123456" << 21;
        QTest::newRow("41 digits, the most of the smallest version") << QString(41, u'7') << 21;
        QTest::newRow("42 digits need the next version") << QString(42, u'7') << 25;
        QTest::newRow("text") << "https://example.com/a" << 25;
        QTest::newRow("empty: no code") << "" << 0;
        QTest::newRow("too long for any version") << QString(3000, u'x') << 0;
    }

    void encode() {
        QFETCH(QString, text);
        QFETCH(int, modules);
        const std::optional<QrMatrix> matrix = QrMatrix::encode(text);
        QCOMPARE(matrix ? matrix->size() : 0, modules);
        QrCodeItem item;
        item.setText(text);
        QCOMPARE(item.modules(), modules);
    }

    void readsBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("margin");
        // The reveal screen's size: modules of about 6.2 pixels, rounded edge by edge.
        QTest::newRow("account number, 150 with margin 10")
            << "1234567890123456" << 150 << qreal(10);
        QTest::newRow("all zeros") << "0000000000000000" << 150 << qreal(10);
        QTest::newRow("all nines") << "9999999999999999" << 150 << qreal(10);
        QTest::newRow("small, about 3 pixels a module") << "4444333322221111" << 80 << qreal(4);
        QTest::newRow("text in a larger code")
            << "https://example.com/topup#account=1" << 200 << qreal(10);
    }

    void readsBack() {
        QFETCH(QString, text);
        QFETCH(int, side);
        QFETCH(qreal, margin);
        const QImage image = drawn(text, side, margin);
        QCOMPARE(readQrCodes(onWhite(image, 10)), QStringList{text});
    }

    // Square dark modules on a transparent ground, nothing inside the margin.
    void drawsOnlyInsideTheMarginOnATransparentGround() {
        const int side = 150;
        const int margin = 10;
        const QImage image = drawn(QStringLiteral("1234567890123456"), side, margin);
        int dark = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = image.pixel(x, y);
                const bool inside =
                    x >= margin && y >= margin && x < side - margin && y < side - margin;
                if (!inside) {
                    QVERIFY2(qAlpha(pixel) == 0,
                             qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
                    continue;
                }
                // Either untouched or fully black: no blurred edges.
                QVERIFY(qAlpha(pixel) == 0 || pixel == qRgba(0, 0, 0, 255));
                dark += qAlpha(pixel) == 255;
            }
        }
        // The finder patterns' corners lie at the corners of the area.
        QCOMPARE(image.pixel(margin, margin), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(side - margin - 1, margin), qRgba(0, 0, 0, 255));
        QCOMPARE(image.pixel(margin, side - margin - 1), qRgba(0, 0, 0, 255));
        QVERIFY(dark > 0 && dark < (side - 2 * margin) * (side - 2 * margin));
    }

    void drawsNothingForAnEmptyText() {
        const QImage image = drawn(QString(), 150, 10);
        QImage blank(150, 150, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(image, blank);
    }
};

QTEST_MAIN(QrCodeTest)
#include "tst_qr_code.moc"
