pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// "/app/devices": the devices that hold a slot of the account, this one marked, each with a
// button that frees its slot after a confirmation. The list is fetched on every visit; after
// a removal it is fetched again and the account status refreshed, the old list staying on
// screen meanwhile.
Page {
    id: screen

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts
    property string pendingId: ""

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: screen.texts.devicesTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    header: ZemoraAppBar {
        title: screen.texts.devicesTitle
        leading: ToolButton {
            objectName: "back"
            text: "‹"
            font.pixelSize: 28
            Accessible.role: Accessible.Button
            Accessible.name: screen.texts.back
            onClicked: App.router.pop()
        }
    }

    Keys.onEscapePressed: App.router.pop()

    DevicesWatch {
        id: watch
    }

    DevicesScreenModel {
        id: devicesModel

        watch: watch
        texts: screen.texts
    }

    // The removal itself; then the list is fetched again and the account status, with its
    // "in use" count, reloaded.
    SessionAction {
        id: removing

        onSucceeded: {
            watch.invalidate();
            App.session.refreshInBackground();
        }
        onFailed: errorText => App.snackBar.show(errorText)
    }

    Dialog {
        id: removeDialog

        property string message: ""

        objectName: "removeDeviceDialog"
        title: screen.texts.removeDeviceTitle
        modal: true
        Overlay.modal: ZemoraScrim {}
        anchors.centerIn: Overlay.overlay
        width: Math.min(400, screen.width - 48)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Material.background: ZemoraTheme.surfaceContainerHigh

        Label {
            objectName: "removeDeviceMessage"
            width: removeDialog.availableWidth
            text: removeDialog.message
            wrapMode: Text.Wrap
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onSurfaceVariant
        }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            background: null

            ZemoraTextButton {
                objectName: "removeDeviceCancel"
                text: screen.texts.cancel
                onClicked: removeDialog.close()
            }

            ZemoraTextButton {
                objectName: "removeDeviceConfirm"
                text: screen.texts.removeDevice
                destructive: true
                onClicked: {
                    removeDialog.close();
                    removing.removeDevice(screen.pendingId);
                }
            }
        }
    }

    // First load and the automatic retries.
    BusyIndicator {
        objectName: "devicesLoading"
        anchors.centerIn: parent
        visible: devicesModel.showSpinner
        running: visible
    }

    // After a failed load; it stays during the reload it starts, until the new result.
    ZemoraTextButton {
        objectName: "devicesRetry"
        anchors.centerIn: parent
        visible: devicesModel.showRetry
        text: screen.texts.retry
        onClicked: watch.invalidate()
    }

    Label {
        objectName: "noDevices"
        anchors.centerIn: parent
        visible: devicesModel.showEmpty
        text: screen.texts.noDevicesYet
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
    }

    // Above the rows, not the list's header: Qt 6.4's list views make their header outside
    // the file's context, which a bound component refuses.
    ColumnLayout {
        id: above

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        visible: devicesModel.showList
        spacing: 12

        Label {
            objectName: "devicesLimitLine"
            text: devicesModel.limitLine
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onSurfaceVariant
        }

        Rectangle {
            objectName: "notListedCard"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            visible: devicesModel.showNotListedCard
            implicitHeight: notListed.implicitHeight + 32
            radius: ZemoraTheme.cardRadius
            color: Qt.rgba(ZemoraTheme.tertiary.r, ZemoraTheme.tertiary.g, ZemoraTheme.tertiary.b, 0.12)

            RowLayout {
                id: notListed

                anchors.fill: parent
                anchors.margins: 16
                spacing: 12

                ZemoraIcon {
                    name: "info"
                    color: ZemoraTheme.tertiary
                }

                Label {
                    Layout.fillWidth: true
                    text: screen.texts.thisDeviceNotListed
                    wrapMode: Text.Wrap
                    font: ZemoraTheme.bodyMedium
                    color: ZemoraTheme.onSurface
                }
            }
        }
    }


    ListView {
        id: list

        objectName: "devicesList"
        anchors.top: above.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        visible: devicesModel.showList
        spacing: 8
        clip: true
        model: devicesModel

        delegate: ZemoraCard {
            id: row

            required property string deviceId
            required property string name
            required property bool thisDevice
            required property string dates
            required property string removalMessage

            objectName: "device:" + deviceId
            width: list.width
            Accessible.role: Accessible.ListItem
            Accessible.name: name + (thisDevice ? ", " + screen.texts.thisDevicePill : "")

            RowLayout {
                anchors.fill: parent
                spacing: 16

                ZemoraIcon {
                    // This computer, and a generic mark for the account's other devices.
                    name: row.thisDevice ? "computer" : "devices"
                    color: ZemoraTheme.primary
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        // Shrinks (elided) for a long name, never wider than the name itself,
                        // so the pill stays beside it and the remove button in the card.
                        // A name cut short shows whole in its tooltip, and to a screen
                        // reader in the row's name.
                        Label {
                            objectName: "deviceName"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Layout.maximumWidth: implicitWidth
                            text: row.name
                            elide: Text.ElideRight
                            maximumLineCount: 2
                            wrapMode: Text.Wrap
                            ToolTip.visible: truncated && nameHover.hovered
                            ToolTip.text: row.name
                            ToolTip.delay: 500

                            HoverHandler {
                                id: nameHover
                            }
                            font.pixelSize: ZemoraTheme.bodyLarge.pixelSize
                            font.weight: Font.DemiBold
                            color: ZemoraTheme.onSurface
                        }

                        Rectangle {
                            objectName: "thisDevicePill"
                            visible: row.thisDevice
                            implicitWidth: pill.implicitWidth + 16
                            implicitHeight: pill.implicitHeight + 4
                            radius: height / 2
                            color: Qt.rgba(ZemoraTheme.primary.r, ZemoraTheme.primary.g, ZemoraTheme.primary.b, 0.12)

                            Label {
                                id: pill

                                anchors.centerIn: parent
                                text: screen.texts.thisDevicePill
                                font.pixelSize: 12
                                color: ZemoraTheme.primary
                            }
                        }

                        Item {
                            Layout.fillWidth: true
                        }
                    }

                    Label {
                        Layout.fillWidth: true
                        text: row.dates
                        wrapMode: Text.Wrap
                        font: ZemoraTheme.bodySmall
                        color: ZemoraTheme.onSurfaceVariant
                    }
                }

                ToolButton {
                    Accessible.onPressAction: clicked()
                    objectName: "removeDevice:" + row.deviceId
                    Accessible.role: Accessible.Button
                    Accessible.name: screen.texts.removeDevice + " " + row.name
                    ToolTip.visible: hovered
                    ToolTip.text: screen.texts.removeDevice
                    enabled: !removing.busy
                    onClicked: {
                        screen.pendingId = row.deviceId;
                        removeDialog.message = row.removalMessage;
                        removeDialog.open();
                    }

                    contentItem: ZemoraIcon {
                        name: "delete"
                        color: ZemoraTheme.error
                    }
                }
            }
        }
    }
}
