#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;
class ZemoraAppHost;

// Finds and works the items of the app's window by their object names, the way a user
// reaches them: only what is on screen counts, a list is scrolled to bring its row into view,
// and a click waits until its target has stopped moving (pages slide in when they open).
// A test's app fixture derives from it and says which host it drives.
class AppWindowProbe {
public:
    virtual ~AppWindowProbe() = default;

    // Every item of the window, by the visual tree: the pages of a stack are not QObject
    // children of the window's items.
    QList<QQuickItem*> items() const;
    // The first item of that name that is on screen, else the first of that name; none when
    // there is none.
    QQuickItem* item(const QString& objectName) const;
    // A popup (sheet or dialog) by name, the open one first: not an item of its own, but a
    // child of the view that declared it.
    QObject* popup(const QString& objectName) const;
    // The named item is on screen, or the named popup is open.
    bool showing(const QString& objectName) const;
    QString text(const QString& objectName) const;
    // The texts of every text item on screen, for checks and failure messages.
    QStringList visibleTexts() const;
    // The item on screen whose text is exactly `text`.
    QQuickItem* itemWithText(const QString& text) const;
    // The middle of the named item in window coordinates, once it has stopped moving.
    QPoint centreOf(const QString& objectName) const;

    // Clicks the middle of the item once it is on screen and enabled, scrolled into view and
    // still, and
    // no sheet or dialog is opening or closing; false when it does not show within 3 s.
    bool click(QQuickItem* target) const;
    bool click(const QString& objectName) const;
    // Clicks the field, focuses it and types `text` key by key (ASCII only).
    bool type(const QString& objectName, const QString& text) const;
    // Types into whatever has the focus, key by key (ASCII only).
    void typeKeys(const QString& text) const;
    // Saves a grab of the window as <name>.png in ZEMORA_SCREENSHOT_DIR (else the temporary
    // folder) once every transition has ended (see transitionsEnded); false when it could not.
    bool screenshot(const QString& name) const;

    // No page is sliding, no sheet or dialog opening or closing, no message fading.
    bool transitionsEnded() const;

    // The item and every item above it are visible and not transparent.
    static bool onScreen(const QQuickItem* item);

protected:
    virtual ZemoraAppHost& appHost() const = 0;

private:
    QPoint settledCentre(QQuickItem* target) const;
    void waitForPopupsToSettle() const;
};
