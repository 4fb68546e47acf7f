#pragma once

#include <QDBusMessage>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The app's tray icon as a tray host reads it over the session bus: the StatusNotifierItem
// at /StatusNotifierItem of the bus name the icon registered with, and its menu through
// com.canonical.dbusmenu. Every call waits for its answer while the event loop runs, since
// the icon may answer from this very thread.
class TrayReader {
public:
    struct MenuEntry {
        int id = 0;
        QString label;
        bool enabled = true;
        bool separator = false;
    };

    // `service`: the bus name the icon registered with the watcher.
    explicit TrayReader(QString service);

    // The menu's entries in order; none when the icon did not answer.
    std::optional<QList<MenuEntry>> menu() const;
    // The labels of the menu's entries that are not separators, with "(off)" after those that
    // cannot be chosen: for checks that read as the menu does.
    QStringList menuLines() const;
    // The icon as it is sent to the tray, the square of `side` pixels; null when none.
    QImage icon(int side) const;
    QString toolTipTitle() const;

    // Chooses the entry labelled `label`, as a click in the tray's menu does; false when there
    // is none.
    bool choose(const QString& label) const;
    // A click on the icon itself.
    bool activate() const;

private:
    std::optional<QDBusMessage> call(const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& arguments) const;
    std::optional<QVariant> property(const QString& name) const;

    QString service_;
};
