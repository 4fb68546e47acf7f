#include "svg_path_data.h"

namespace {

// Three decimals are far below a pixel at any icon size; trailing zeros go.
QString number(qreal value) {
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString point(const QPainterPath::Element& element) {
    return number(element.x) + u' ' + number(element.y);
}

}  // namespace

QString svgPathData(const QPainterPath& path) {
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (!data.isEmpty()) {
            data += u' ';
        }
        switch (element.type) {
            case QPainterPath::MoveToElement:
                // Every subpath is a filled piece: close the previous one before the next.
                if (i > 0) {
                    data += QStringLiteral("Z ");
                }
                data += u'M' + point(element);
                break;
            case QPainterPath::LineToElement:
                data += u'L' + point(element);
                break;
            case QPainterPath::CurveToElement:
                // A curve's two further points follow it as data elements.
                data += u'C' + point(element) + u' ' + point(path.elementAt(i + 1)) + u' ' +
                        point(path.elementAt(i + 2));
                i += 2;
                break;
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    if (!data.isEmpty()) {
        data += QStringLiteral(" Z");
    }
    return data;
}
