#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>

// Whether an item's keyboard focus came from the keyboard (Tab, Shift+Tab or a shortcut), the
// way desktop toolkits decide to draw a focus ring: not when a screen hands the item the
// focus or a click takes it. Controls know it (visualFocus); a plain item does not, so this
// watches the item's focus events for their reason. Focus that the window or a popup takes
// away for a while and gives back keeps what it was.
class KeyboardFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    using QObject::QObject;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    bool shown() const { return shown_; }

    // Whether focus given for `reason` is keyboard focus.
    static bool fromKeyboard(Qt::FocusReason reason);

signals:
    void targetChanged();
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(bool shown);

    QPointer<QQuickItem> target_;
    bool shown_ = false;
};
