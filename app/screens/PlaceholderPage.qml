pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// A location whose screen is not part of the app yet: an empty page that still lets the
// user go back when it was opened on top of another.
Page {
    id: placeholder

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "page:" + location
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    header: ZemoraAppBar {
        title: placeholder.location === "/app/email" ? placeholder.texts.linkEmailTitle
             : placeholder.location === "/app/devices" ? placeholder.texts.devicesTitle : ""
        leading: ToolButton {
            visible: App.router.depth > 1
            text: "‹"
            font.pixelSize: 28
            Accessible.name: placeholder.texts.back
            onClicked: App.router.pop()
        }
    }
}
