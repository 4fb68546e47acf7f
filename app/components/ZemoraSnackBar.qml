pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// The app's snack bar: each message posted to App.snackBar shows for four seconds at the
// bottom of the window, above sheets and dialogs; a newer message replaces the one shown.
Item {
    id: root

    property string message: ""
    // What the page keeps at the window's bottom edge (a navigation bar): the bar sits above.
    property real bottomClearance: 0

    objectName: "snackBar"
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 12
    anchors.bottomMargin: 12 + bottomClearance
    height: bar.height
    visible: opacity > 0
    opacity: hideTimer.running ? 1 : 0
    z: 1000

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Connections {
        function onPosted(message: string) {
            root.message = message;
            hideTimer.restart();
        }

        target: App.snackBar
    }

    // How long a message stays is the toolkit's own timing, not a wait of the app's logic.
    Timer {
        id: hideTimer

        interval: 4000
    }

    Rectangle {
        id: bar

        width: parent.width
        height: label.implicitHeight + 28
        radius: 4
        color: ZemoraTheme.inverseSurface

        Label {
            id: label

            objectName: "snackBarText"
            anchors.fill: parent
            anchors.margins: 14
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: root.message
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onInverseSurface
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
