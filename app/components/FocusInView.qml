import QtQuick

// Scrolls `flickable` so that the control with the keyboard focus is in view whenever the
// focus moves to one of its content: Tab, or a screen reader moving its focus to a control
// that was scrolled away. Declare it inside the flickable's screen.
Item {
    id: root

    required property Flickable flickable
    // Room left above and below the control.
    property real margin: 16

    function reveal(item: Item) {
        let inside = item;
        while (inside && inside !== flickable.contentItem)
            inside = inside.parent;
        if (!inside)
            return;
        const top = item.mapToItem(flickable.contentItem, 0, 0).y - margin;
        const bottom = top + item.height + 2 * margin;
        const highest = Math.max(0, flickable.contentHeight - flickable.height);
        if (top < flickable.contentY)
            flickable.contentY = Math.max(0, top);
        else if (bottom > flickable.contentY + flickable.height)
            flickable.contentY = Math.min(highest, bottom - flickable.height);
    }

    Connections {
        function onActiveFocusItemChanged() {
            if (root.Window.activeFocusItem)
                root.reveal(root.Window.activeFocusItem);
        }

        target: root.Window.window
    }
}
