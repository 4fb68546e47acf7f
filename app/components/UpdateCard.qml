pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The offer of an app update and its progress, shown while the update holder has something
// to say. What it says and which button it shows are decided by UpdateCardModel.
ZemoraCard {
    id: card

    objectName: "updateCard"
    visible: model.visible

    UpdateCardModel {
        id: model

        notifier: App.update
        texts: App.l10n.texts
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ZemoraIcon {
                name: "update"
                size: 22
                color: model.failed ? ZemoraTheme.error : ZemoraTheme.primary
            }

            Label {
                Layout.fillWidth: true
                text: model.title
                font.pixelSize: ZemoraTheme.titleMedium.pixelSize
                font.weight: Font.DemiBold
                color: ZemoraTheme.onSurface
                elide: Text.ElideRight
            }

            // A mandatory offer keeps the space of the close button, so the title stays put.
            Item {
                implicitWidth: 32
                implicitHeight: 32

                ToolButton {
                    Accessible.onPressAction: clicked()
                    objectName: "updateClose"
                    anchors.fill: parent
                    visible: model.closable
                    padding: 4
                    Accessible.name: App.l10n.texts.close
                    onClicked: model.dismiss()

                    contentItem: ZemoraIcon {
                        name: "close"
                        size: 18
                        color: ZemoraTheme.onSurfaceVariant
                    }
                }
            }
        }

        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            text: model.message
            wrapMode: Text.Wrap
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onSurfaceVariant
        }

        ProgressBar {
            id: bar

            objectName: "updateProgress"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: model.showProgress
            indeterminate: model.progressValue < 0
            value: Math.max(0, model.progressValue)

            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: ZemoraTheme.surfaceContainerHighest
            }

            contentItem: Item {
                implicitHeight: 4
                clip: true

                Rectangle {
                    visible: !bar.indeterminate
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: ZemoraTheme.primary
                }

                Rectangle {
                    visible: bar.indeterminate
                    width: parent.width * 0.3
                    height: parent.height
                    radius: 2
                    color: ZemoraTheme.primary

                    NumberAnimation on x {
                        running: bar.visible && bar.indeterminate
                        from: -bar.width * 0.3
                        to: bar.width
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: model.showProgress && model.amounts.length > 0

            Label {
                objectName: "updateAmounts"
                Layout.fillWidth: true
                text: model.amounts
                font: ZemoraTheme.bodySmall
                color: ZemoraTheme.onSurfaceVariant
            }

            Label {
                objectName: "updateTimeLeft"
                text: model.timeLeft
                font: ZemoraTheme.bodySmall
                color: ZemoraTheme.onSurfaceVariant
            }
        }

        ZemoraFilledButton {
            objectName: "updateAction"
            Layout.alignment: Qt.AlignRight
            visible: model.actionLabel.length > 0
            tonal: true
            text: model.actionLabel
            onClicked: model.act()
        }
    }
}
