pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// The app bar of a screen: no fill and no shadow (content scrolls under it unchanged), the
// title centred in the large title style. `leading` (a back button) and `trailing` (actions)
// take the screen's own controls at either end.
ToolBar {
    id: root

    required property string title
    property alias leading: leadingRow.data
    property alias trailing: trailingRow.data

    implicitHeight: 64
    leftPadding: 4
    rightPadding: 4

    background: Rectangle {
        color: ZemoraTheme.appBarBackground
    }

    Row {
        id: leadingRow
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
    }

    ZemoraText {
        readonly property real sideWidth: Math.max(leadingRow.width, trailingRow.width)

        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * sideWidth)
        text: root.title
        font: ZemoraTheme.appBarTitleFont
        color: ZemoraTheme.appBarTitleColor
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.Heading
    }

    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
    }
}
