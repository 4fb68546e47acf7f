pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// A card: flat, on the scheme's low container colour, with rounded corners and no outer
// margin. Its content goes inside, as in a Pane.
Pane {
    padding: 16

    background: Rectangle {
        color: ZemoraTheme.cardColor
        radius: ZemoraTheme.cardRadius
    }
}
