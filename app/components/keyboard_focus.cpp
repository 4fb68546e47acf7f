#include "components/keyboard_focus.h"

#include <QFocusEvent>

bool KeyboardFocus::fromKeyboard(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

void KeyboardFocus::setTarget(QQuickItem* target) {
    if (target_ == target) {
        return;
    }
    if (target_) {
        target_->removeEventFilter(this);
    }
    target_ = target;
    if (target_) {
        target_->installEventFilter(this);
    }
    setShown(false);
    emit targetChanged();
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The window or a popup took the focus away for a while and gives it back: the
        // focus is still the one it was.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            setShown(event->type() == QEvent::FocusIn && fromKeyboard(reason));
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setShown(bool shown) {
    if (shown_ == shown) {
        return;
    }
    shown_ = shown;
    emit shownChanged();
}
