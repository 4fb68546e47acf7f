#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

// Lets a QML text field run its edits through one of the app's grouped formatters:
//   GroupedInputFormatterAdaptor { id: formatter; kind: "code" }
//   onTextEdited: { text = formatter.format(text); cursorPosition = text.length }
class GroupedInputFormatterAdaptor : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "accountNumber" (digits in groups of four with spaces) or "code" (letters and digits,
    // upper case, joined by "-").
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)

public:
    using QObject::QObject;

    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);

    // The text the field shows after an edit that left `text` in it; the caret belongs at
    // its end. Unknown kinds leave the text as it is.
    Q_INVOKABLE QString format(const QString& text) const;

signals:
    void kindChanged();

private:
    QString kind_;
};
