pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The page at "/" while the stored identity is checked: the brand mark and a spinner, or,
// when the secure store cannot be opened, what went wrong and a way to try again.
Page {
    id: splash

    required property string location
    readonly property SessionNotifier session: App.session
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "splash"
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: splash.texts.appTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width
        spacing: 28

        ZemoraMark {
            objectName: "splashMark"
            Layout.alignment: Qt.AlignHCenter
            size: 64
            color: ZemoraTheme.primary
        }

        BusyIndicator {
            objectName: "splashSpinner"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            padding: 0
            visible: !splash.session.state.hasStorageError
            running: visible
            Accessible.role: Accessible.ProgressBar
            Accessible.name: splash.texts.loading
        }

        StorageErrorBlock {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            visible: splash.session.state.hasStorageError
            errorText: splash.session.state.storageError
            texts: splash.texts
            onRetry: splash.session.retryBootstrapInBackground()
        }
    }
}
