pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// A short message at the bottom of one screen for four seconds; a newer one replaces it. It
// goes with its screen.
Rectangle {
    id: root

    property string message: ""

    function show(text: string) {
        message = text;
        hideTimer.restart();
    }

    objectName: "snackBar"
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 12
    height: label.implicitHeight + 28
    radius: 4
    color: ZemoraTheme.inverseSurface
    visible: hideTimer.running
    z: 10
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    Text {
        id: label

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: root.message
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onInverseSurface
        wrapMode: Text.Wrap
    }

    Timer {
        id: hideTimer

        interval: 4000
    }
}
