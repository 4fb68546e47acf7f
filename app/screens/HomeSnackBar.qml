pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// A short-lived message at the bottom of the home screen.
Popup {
    id: bar

    property string text

    function show(message: string) {
        text = message;
        open();
        hideTimer.restart();
    }

    objectName: "homeSnackBar"
    x: (parent ? (parent.width - width) / 2 : 0)
    y: (parent ? parent.height - height - 16 : 0)
    width: parent ? Math.min(parent.width - 32, 560) : 320
    padding: 14
    closePolicy: Popup.CloseOnEscape
    modal: false
    focus: false

    background: Rectangle {
        radius: 8
        color: ZemoraTheme.inverseSurface
    }

    contentItem: Label {
        objectName: "homeSnackBarText"
        text: bar.text
        wrapMode: Text.Wrap
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onInverseSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 150
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 150
        }
    }

    Timer {
        id: hideTimer

        interval: 4000
        onTriggered: bar.close()
    }
}
