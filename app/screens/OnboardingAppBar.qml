pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// The app bar of the log-in and recovery screens: no title; a back button where there is a
// screen to go back to (recovery opened over the main shell, or the onboarding screen this
// one was reached from). The screens take Escape for the same action.
ZemoraAppBar {
    id: bar

    required property AppLocalizations texts

    title: ""
    leading: ToolButton {
        objectName: "back"
        visible: App.router.canGoBack
        text: "‹"
        font.pixelSize: 28
        Accessible.role: Accessible.Button
        Accessible.name: bar.texts.back
        Accessible.onPressAction: clicked()
        onClicked: App.router.back()
    }
}
