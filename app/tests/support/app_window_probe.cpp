/*
 * Drives the app's window for tests by walking its live item tree and sending mouse and key events
 * to it. Lookups start from items(), which is rebuilt on each call, while popups are searched
 * separately among the QObject children of the engine's roots. A click runs in a fixed order: wait
 * for the target to be usable, let popups settle, scroll, wait until the target is still, then
 * press. The waits run the event loop, so items and popups can change or go during them.
 */
#include "support/app_window_probe.h"

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "app/zemora_app_host.h"

namespace {

// Scene coordinates, which QTest::mouseClick takes as the position in the window.
QPointF middleOf(const QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// The nearest list or scroll view that holds the item.
QQuickItem* flickableAbove(QQuickItem* item) {
    // Starts at the parent, so an item that is itself a flickable is not its own list; only the
    // innermost one is found.
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable")) {
            return up;
        }
    }
    return nullptr;
}

// Scrolls the list that holds `target`, if any, so that the whole target is in view.
void scrollIntoView(QQuickItem* target) {
    QQuickItem* list = flickableAbove(target);
    if (!list) {
        return;
    }
    // Measured against the list itself, not its moving content, so 0 is the top edge of the
    // visible part.
    const qreal top = target->mapToItem(list, QPointF(0, 0)).y();
    const qreal bottom = top + target->height();
    if (top >= 0 && bottom <= list->height()) {
        return;
    }
    const qreal contentY = list->property("contentY").toReal();
    const qreal originY = list->property("originY").toReal();
    // The furthest contentY that still fills the view. The max covers content shorter than the
    // list, where the upper bound would fall below originY and std::clamp would be undefined.
    const qreal most =
        std::max(originY, originY + list->property("contentHeight").toReal() - list->height());
    // Puts the target's top a third of the way down. With height 300, contentY 0, originY 0,
    // contentHeight 1000 and top 500, wanted is 400 and the limit 700, so the target ends at 100.
    const qreal wanted = contentY + top - list->height() / 3;
    list->setProperty("contentY", std::clamp(wanted, originY, most));
}

}  // namespace

QList<QQuickItem*> AppWindowProbe::items() const {
    QList<QQuickItem*> all;
    if (QQuickWindow* window = appHost().window()) {
        QList<QQuickItem*> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            // Taking from the end makes the walk depth first with the last child first; "first" in
            // the lookups below means first in this order.
            QQuickItem* next = pending.takeLast();
            all << next;
            pending << next->childItems();
        }
    }
    return all;
}

// An item's own opacity does not reflect its parents', hence the climb. Position is not looked at:
// a row scrolled out of view still counts as on screen.
bool AppWindowProbe::onScreen(const QQuickItem* item) {
    for (const QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0) {
            return false;
        }
    }
    return true;
}

QQuickItem* AppWindowProbe::item(const QString& objectName) const {
    QQuickItem* first = nullptr;
    for (QQuickItem* candidate : items()) {
        if (candidate->objectName() != objectName) {
            continue;
        }
        if (onScreen(candidate)) {
            return candidate;
        }
        if (!first) {
            first = candidate;
        }
    }
    return first;
}

QObject* AppWindowProbe::popup(const QString& objectName) const {
    // Two screens may each declare a sheet of the same kind: the open one counts.
    QObject* first = nullptr;
    for (QObject* root : appHost().engine().rootObjects()) {
        for (QObject* candidate : root->findChildren<QObject*>(objectName)) {
            // Tells popups from other objects of the same name by their having an "opened"
            // property.
            if (!candidate->property("opened").isValid()) {
                continue;
            }
            if (candidate->property("visible").toBool()) {
                return candidate;
            }
            if (!first) {
                first = candidate;
            }
        }
    }
    return first;
}

bool AppWindowProbe::showing(const QString& objectName) const {
    // An item of that name settles the answer even when hidden; popups are asked only when there
    // is no such item.
    if (QQuickItem* found = item(objectName)) {
        return onScreen(found);
    }
    // Open once its opening transition has ended, closed as soon as its closing one starts.
    QObject* found = popup(objectName);
    return found && found->property("visible").toBool() && found->property("opened").toBool();
}

void AppWindowProbe::waitForPopupsToSettle() const {
    // Guarded: a sheet that has closed may go meanwhile (each redeem sheet does).
    QList<QPointer<QObject>> popups;
    for (QObject* root : appHost().engine().rootObjects()) {
        for (QObject* candidate : root->findChildren<QObject*>()) {
            if (candidate->inherits("QQuickPopup")) {
                popups << candidate;
            }
        }
    }
    const bool settled = QTest::qWaitFor(
        [&] {
            return std::all_of(popups.begin(), popups.end(), [](const QPointer<QObject>& popup) {
                // The two differ only during a transition, when a popup is visible but not opened.
                // Fully open both are true, closed both are false.
                return !popup ||
                       popup->property("visible").toBool() == popup->property("opened").toBool();
            });
        },
        2000);
    // Only a warning: the caller goes on with its click all the same.
    if (!settled) {
        qWarning("a sheet or dialog is still opening or closing after 2 s");
    }
}

QString AppWindowProbe::text(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    // A missing item and an empty text both give an empty string.
    return found ? found->property("text").toString() : QString();
}

QStringList AppWindowProbe::visibleTexts() const {
    QStringList texts;
    for (QQuickItem* child : items()) {
        const QVariant text = child->property("text");
        // Items without a "text" property give an invalid variant, which the type check drops.
        if (text.metaType() == QMetaType::fromType<QString>() && !text.toString().isEmpty() &&
            onScreen(child)) {
            texts << text.toString();
        }
    }
    return texts;
}

QQuickItem* AppWindowProbe::itemWithText(const QString& text) const {
    for (QQuickItem* child : items()) {
        const QVariant value = child->property("text");
        if (value.metaType() == QMetaType::fromType<QString>() && value.toString() == text &&
            onScreen(child)) {
            return child;
        }
    }
    return nullptr;
}

QPoint AppWindowProbe::settledCentre(QQuickItem* target) const {
    // Still for three looks in a row, a frame apart; a page that slides in takes ~250 ms.
    QPointF last = middleOf(target);
    int still = 0;
    // Any movement sets the count back to 0. After 100 looks, at least 1.6 s, the last position is
    // returned even if the target still moves.
    for (int look = 0; look < 100 && still < 3; ++look) {
        QTest::qWait(16);
        const QPointF now = middleOf(target);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return last.toPoint();
}

QPoint AppWindowProbe::centreOf(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found ? settledCentre(found) : QPoint();
}

// True means the click was sent, not that it had an effect.
bool AppWindowProbe::click(QQuickItem* target) const {
    if (!target ||
        !QTest::qWaitFor([&] { return onScreen(target) && target->isEnabled(); }, 3000)) {
        return false;
    }
    // A sheet or dialog on its way in or out would take the click.
    waitForPopupsToSettle();
    // Scrolling moves the target, so its centre is worked out only afterwards.
    scrollIntoView(target);
    QTest::mouseClick(appHost().window(), Qt::LeftButton, {}, settledCentre(target));
    return true;
}

bool AppWindowProbe::click(const QString& objectName) const {
    // A page or sheet that is still opening shows its items a moment later.
    QQuickItem* target = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Looked up afresh on each try, since the item may not exist yet or another of that
            // name may come on screen.
            target = item(objectName);
            return target && onScreen(target) && target->isEnabled();
        },
        3000);
    return shown && click(target);
}

bool AppWindowProbe::type(const QString& objectName, const QString& text) const {
    QQuickItem* field = item(objectName);
    // A null field is turned down by click, so the focus call below never meets one.
    if (!click(field)) {
        return false;
    }
    field->forceActiveFocus();
    typeKeys(text);
    return true;
}

void AppWindowProbe::typeKeys(const QString& text) const {
    for (const QChar character : text) {
        QTest::keyClick(appHost().window(), character.toLatin1());
    }
}

bool AppWindowProbe::screenshot(const QString& name) const {
    const QString folder = qEnvironmentVariable("ZEMORA_SCREENSHOT_DIR", QDir::tempPath());
    QDir().mkpath(folder);
    const QImage image = appHost().window()->grabWindow();
    // An empty grab and a failed write both give false.
    return !image.isNull() && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
