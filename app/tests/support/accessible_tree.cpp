/*
 * Flattens Qt's accessibility tree under a window into a list that can be searched or printed.
 * accessibleTree() starts the recursive walk at the window's own interface; findAccessible()
 * repeats that walk on each call, so it sees the current state, and its result can go straight to
 * pressAccessible(), which accepts null.
 */
#include "support/accessible_tree.h"

#include <QMetaEnum>
#include <QWindow>

namespace {

void collect(QAccessibleInterface* node, int depth, QList<AccessibleNode>& into) {
    // A window without an accessible interface arrives here as null and gives an empty list.
    if (!node || !node->isValid()) {
        return;
    }
    const QAccessible::State state = node->state();
    // Returning before the loop drops the whole subtree, even children that do not carry these
    // flags themselves.
    if (state.invisible || state.offscreen) {
        return;
    }
    // The parent goes in before its children, which gives the reading order. Qt keeps ownership of
    // the interface, so an entry is of use only while the object behind it lives.
    into << AccessibleNode{node, node->role(), node->text(QAccessible::Name), depth};
    for (int index = 0; index < node->childCount(); ++index) {
        collect(node->child(index), depth + 1, into);
    }
}

}  // namespace

bool AccessibleNode::acts() const {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::PageTab:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::Link:
        case QAccessible::MenuItem:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::ListItem:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
            return true;
        default:
            return false;
    }
}

QString AccessibleNode::describe() const {
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    // valueToKey() gives null for a value the enum does not name; the text then starts with the
    // plain word "Role".
    const char* key = roles.valueToKey(role);
    return QString::fromLatin1(key ? key : "Role") + QStringLiteral(" \"") + name +
           QLatin1Char('"');
}

QList<AccessibleNode> accessibleTree(QWindow* window) {
    QList<AccessibleNode> nodes;
    collect(QAccessible::queryAccessibleInterface(window), 0, nodes);
    return nodes;
}

QString dumpAccessibleTree(const QList<AccessibleNode>& nodes) {
    QString text;
    for (const AccessibleNode& node : nodes) {
        text += QString(node.depth * 2, QLatin1Char(' ')) + node.describe() + QLatin1Char('\n');
    }
    return text;
}

QAccessibleInterface* findAccessible(QWindow* window, QAccessible::Role role, const QString& name) {
    for (const AccessibleNode& node : accessibleTree(window)) {
        if (node.role == role && node.name == name) {
            return node.interface;
        }
    }
    return nullptr;
}

bool pressAccessible(QAccessibleInterface* node) {
    QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
    if (!actions) {
        return false;
    }
    const QStringList names = actions->actionNames();
    // Order matters: a node that offers both actions is pressed, not toggled, and only one action
    // runs.
    for (const QString& wanted :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (names.contains(wanted)) {
            actions->doAction(wanted);
            return true;
        }
    }
    return false;
}
