pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The home screen while the account may connect: the status pill, the connect button, the
// information card and, after a failure, the error block. Without an error the group sits
// centred in the height; with one it moves up and the error block takes the rest, scrolling
// when its text is longer than the room left.
ColumnLayout {
    id: view

    required property HomeModel model
    required property AppLocalizations texts

    signal manageDevicesRequested
    signal reconnectNoteWanted

    readonly property real gap: model.hasError ? 20 : 44

    spacing: 0

    Item {
        Layout.fillHeight: !view.model.hasError
        Layout.preferredHeight: view.model.hasError ? 12 : 0
    }

    StatusPill {
        objectName: "statusPill"
        Layout.alignment: Qt.AlignHCenter
        text: view.model.pillText
        tone: view.model.pillColor
    }

    Item {
        Layout.preferredHeight: view.gap
    }

    ConnectButton {
        id: button

        objectName: "connectButton"
        Layout.alignment: Qt.AlignHCenter
        texts: view.texts
        stage: view.model.stage
        // The screen's main control while this view is the one shown.
        focus: view.visible
        onTapped: view.model.tapConnect()
    }

    Item {
        Layout.preferredHeight: view.gap
    }

    ZemoraCard {
        objectName: "infoCard"
        Layout.fillWidth: true
        padding: 18

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 14

            HomeInfoRow {
                objectName: "serverRow"
                Layout.fillWidth: true
                label: view.texts.serverRow
                value: view.model.serverLabel
            }

            HomeAdblockRow {
                Layout.fillWidth: true
                label: view.texts.blockAds
                checked: view.model.adblockEnabled
                onToggled: enabled => {
                    if (view.model.setAdblock(enabled))
                        view.reconnectNoteWanted();
                }
            }

            HomeInfoRow {
                objectName: "exitIpRow"
                Layout.fillWidth: true
                visible: view.model.showExitIp
                label: view.texts.exitIpRow
                value: view.model.exitIp
            }
        }
    }

    Item {
        Layout.preferredHeight: 12
        visible: view.model.hasError
    }

    ScrollView {
        id: errorScroll

        objectName: "errorBlock"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 0
        visible: view.model.hasError
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: errorScroll.availableWidth
            spacing: 4

            Label {
                objectName: "errorMessage"
                Layout.fillWidth: true
                text: view.model.errorMessage
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }

            // The service's own words under its known failures, for support; selectable, so
            // that they can be copied into a message.
            TextEdit {
                objectName: "errorDetail"
                Layout.fillWidth: true
                visible: text.length > 0
                text: view.model.errorDetail
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: ZemoraTheme.bodySmall
                color: ZemoraTheme.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            ZemoraTextButton {
                objectName: "manageDevices"
                Layout.alignment: Qt.AlignHCenter
                visible: view.model.showManageDevices
                text: view.texts.manageDevices
                onClicked: view.manageDevicesRequested()
            }
        }
    }

    Item {
        Layout.fillHeight: !view.model.hasError
        visible: !view.model.hasError
    }
}
