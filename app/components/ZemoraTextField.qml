pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zemora

// The app's text input: filled, rounded, without a border at rest and with a primary border
// when focused. Its label sits inside the empty field and floats up to the start of the top
// edge once the field has focus or text.
TextField {
    id: root

    required property string label

    readonly property bool labelFloats: ZemoraTheme.textFieldFloatingLabel
        && (activeFocus || text.length > 0 || preeditText.length > 0)

    font: ZemoraTheme.bodyLarge
    color: ZemoraTheme.onSurface
    selectionColor: ZemoraTheme.primary
    selectedTextColor: ZemoraTheme.onPrimary
    placeholderText: ""
    leftPadding: 16
    rightPadding: 16
    topPadding: ZemoraTheme.textFieldDense ? 16 : 24
    bottomPadding: 8
    Material.accent: ZemoraTheme.primary
    Accessible.name: label

    background: Rectangle {
        implicitWidth: 280
        implicitHeight: ZemoraTheme.textFieldDense ? 48 : 56
        radius: ZemoraTheme.textFieldRadius
        color: ZemoraTheme.textFieldFillColor
        border.width: root.activeFocus ? ZemoraTheme.textFieldFocusedBorderWidth
                                       : ZemoraTheme.textFieldBorderWidth
        border.color: root.activeFocus ? ZemoraTheme.textFieldFocusedBorderColor : "transparent"
    }

    Text {
        // Anchored to the start edge, so it follows a right-to-left layout.
        anchors.left: parent.left
        anchors.leftMargin: root.leftPadding
        anchors.right: parent.right
        anchors.rightMargin: root.rightPadding
        y: root.labelFloats ? 8 : (root.height - height) / 2
        text: root.label
        font: root.labelFloats ? ZemoraTheme.bodySmall : ZemoraTheme.bodyLarge
        color: root.activeFocus ? ZemoraTheme.primary : ZemoraTheme.onSurfaceVariant
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight

        Behavior on y {
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }
}
