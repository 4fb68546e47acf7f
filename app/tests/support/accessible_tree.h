#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

class QWindow;

// The window as assistive technology reads it: the accessible interfaces from the window
// down, with their roles and names, as a screen reader meets them.
struct AccessibleNode {
    QAccessibleInterface* interface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    int depth = 0;

    // A control a user works: a button, tab, switch, field, list row…
    bool acts() const;
    // "PushButton \"Create account\"", for dumps and messages.
    QString describe() const;
};

// The nodes shown on screen (offscreen and invisible ones are left out, with what is
// below them), in reading order.
QList<AccessibleNode> accessibleTree(QWindow* window);

// One line a node, indented by depth: role and name.
QString dumpAccessibleTree(const QList<AccessibleNode>& nodes);

// The first node shown with that role and name; none when there is none.
QAccessibleInterface* findAccessible(QWindow* window, QAccessible::Role role, const QString& name);

// Runs the node's default action ("Press" for buttons and tabs, "Toggle" for switches), as
// a screen reader does; false when it has none.
bool pressAccessible(QAccessibleInterface* node);
