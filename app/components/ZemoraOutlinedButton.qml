pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The app's outlined button: as wide as the space it is given and at least 52 high, rounded,
// with a thin border and a semi-bold label in the primary colour.
Button {
    id: root

    // Qt 6.4's buttons ignore a screen reader's Press: it clicks here, as on every button
    // of the app.
    Accessible.onPressAction: clicked()

    // A ZemoraIcon name drawn before the label; none when empty.
    property string iconName: ""
    readonly property color contentColor: enabled
        ? ZemoraTheme.primary
        : Qt.rgba(ZemoraTheme.onSurface.r, ZemoraTheme.onSurface.g, ZemoraTheme.onSurface.b, 0.38)

    width: ZemoraTheme.outlinedButtonFullWidth && parent ? parent.width : implicitWidth
    Layout.fillWidth: ZemoraTheme.outlinedButtonFullWidth
    Layout.minimumHeight: ZemoraTheme.outlinedButtonMinHeight
    font: ZemoraTheme.outlinedButtonLabelFont
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    horizontalPadding: 24
    Accessible.name: text

    // An icon sits before the label, the two centred together.
    contentItem: Text {
        leftPadding: root.iconName.length > 0 ? 26 : 0
        text: root.text
        font: root.font
        color: root.contentColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter

        ZemoraIcon {
            x: parent.leftPadding + (parent.width - parent.leftPadding - parent.contentWidth) / 2 - 26
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            size: 18
            color: root.contentColor
        }
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: ZemoraTheme.outlinedButtonMinHeight
        radius: ZemoraTheme.outlinedButtonRadius
        color: root.down ? Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b, 0.12)
             : root.hovered || root.visualFocus
               ? Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b, 0.08)
               : "transparent"
        border.width: ZemoraTheme.outlinedButtonBorderWidth
        border.color: ZemoraTheme.outlinedButtonBorderColor
    }
}
