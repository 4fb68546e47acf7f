pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// The app bar of the log-in and recovery screens: no title; a back button only where there
// is a screen to go back to (recovery opened over the main shell).
ZemoraAppBar {
    id: bar

    required property AppLocalizations texts

    title: ""
    leading: ToolButton {
        objectName: "back"
        visible: App.router.depth > 1
        text: "‹"
        font.pixelSize: 28
        Accessible.role: Accessible.Button
        Accessible.name: bar.texts.back
        onClicked: App.router.pop()
    }
}
