#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <optional>

#include "components/qr_matrix.h"

class QPainter;

// A QR code of `text`, drawn as square modules in `color` on a transparent ground, as large
// as the item's smaller side allows after keeping `margin` free on every side. An empty
// text, or one too long for a QR code, draws nothing.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The modules per side of the code drawn; 0 when nothing is drawn.
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    qreal margin() const { return margin_; }
    void setMargin(qreal margin);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color);
    int modules() const { return matrix_ ? matrix_->size() : 0; }

    void paint(QPainter* painter) override;

    // Draws `matrix` into the square of side `side` at `origin`. Module edges fall on whole
    // pixels, so no seams or blurred edges appear between neighbouring modules.
    static void paintModules(QPainter& painter, const QrMatrix& matrix, QPointF origin, qreal side,
                             const QColor& color);

signals:
    void textChanged();
    void marginChanged();
    void colorChanged();

private:
    QString text_;
    qreal margin_ = 0;
    QColor color_ = Qt::black;
    std::optional<QrMatrix> matrix_;
};
