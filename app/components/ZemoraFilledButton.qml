pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zemora

// The app's filled button with rounded corners; `tonal` gives the quieter variant on the
// secondary container (the update card's actions). `busy` shows a small progress indicator in
// place of the label; the screen that sets it also disables the button.
Button {
    id: root

    // Qt 6.4's buttons ignore a screen reader's Press: it clicks here, as on every button
    // of the app.
    Accessible.onPressAction: clicked()

    property bool tonal: false
    property bool busy: false
    // A ZemoraIcon name drawn before the label; none when empty.
    property string iconName: ""

    readonly property color containerColor: !enabled
        ? Qt.rgba(ZemoraTheme.onSurface.r, ZemoraTheme.onSurface.g, ZemoraTheme.onSurface.b, 0.12)
        : tonal ? ZemoraTheme.secondaryContainer : ZemoraTheme.primary
    readonly property color contentColor: !enabled
        ? Qt.rgba(ZemoraTheme.onSurface.r, ZemoraTheme.onSurface.g, ZemoraTheme.onSurface.b, 0.38)
        : tonal ? ZemoraTheme.onSecondaryContainer : ZemoraTheme.onPrimary

    font: ZemoraTheme.labelLarge
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    horizontalPadding: 24
    verticalPadding: 10
    Accessible.name: text

    // The label keeps its place while busy, so the button does not change size. An icon
    // sits before it, the two centred together.
    contentItem: Text {
        leftPadding: root.iconName.length > 0 ? 26 : 0
        text: root.text
        font: root.font
        color: root.busy ? "transparent" : root.contentColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter

        ZemoraIcon {
            x: parent.leftPadding + (parent.width - parent.leftPadding - parent.contentWidth) / 2 - 26
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0 && !root.busy
            name: root.iconName
            size: 18
            color: root.contentColor
        }

        BusyIndicator {
            anchors.centerIn: parent
            implicitWidth: 22
            implicitHeight: 22
            padding: 0
            visible: root.busy
            running: root.busy
            Material.accent: root.contentColor
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: ZemoraTheme.filledButtonRadius
        color: root.containerColor

        // The state layer: the content colour, faint on hover and focus, stronger when pressed.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.contentColor
            opacity: !root.enabled ? 0 : root.down ? 0.12 : root.hovered || root.visualFocus ? 0.08 : 0
        }
    }
}
