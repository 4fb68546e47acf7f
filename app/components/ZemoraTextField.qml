pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zemora

// The app's text input: filled, rounded, without a border at rest and with a primary border
// when focused. Its hint shows inside the empty field, in the medium body style without the
// field's own letter spacing, and disappears once something is typed. The hint also names
// the field for a screen reader unless the screen gives it a name of its own.
TextField {
    id: root

    property string hint: ""

    font: ZemoraTheme.bodyLarge
    color: ZemoraTheme.onSurface
    selectionColor: ZemoraTheme.primary
    selectedTextColor: ZemoraTheme.onPrimary
    placeholderText: ""
    leftPadding: 16
    rightPadding: 16
    topPadding: ZemoraTheme.textFieldDense ? 12 : 16
    bottomPadding: ZemoraTheme.textFieldDense ? 12 : 16
    verticalAlignment: TextInput.AlignVCenter
    Material.accent: ZemoraTheme.primary
    Accessible.name: hint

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
        objectName: "hint"
        anchors.left: parent.left
        anchors.leftMargin: root.leftPadding
        anchors.right: parent.right
        anchors.rightMargin: root.rightPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: root.text.length === 0 && root.preeditText.length === 0
        text: root.hint
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
        horizontalAlignment: root.horizontalAlignment
        elide: Text.ElideRight
    }
}
