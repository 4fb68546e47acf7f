pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// "/reveal": the account number, shown once after it was made or recovered, to copy or scan,
// with the reminder that it is the account's only key. Without a number there is nothing to
// show, and the main shell follows at once.
Page {
    id: reveal

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: reveal.texts.revealTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    NumberRevealModel {
        id: model

        session: App.session
    }

    // After the empty page has been drawn, and only while it is the current page: the number
    // is forgotten as the user moves on, and a page on its way out must not replace the main
    // shell a second time (closing whatever the user opened there meanwhile).
    Timer {
        interval: 0
        running: !model.hasNumber && reveal.StackView.status === StackView.Active
        onTriggered: App.router.go("/app")
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        visible: model.hasNumber

        ColumnLayout {
            id: content

            anchors.fill: parent
            anchors.margins: 24
            spacing: 0

            Item {
                Layout.fillHeight: true
            }

            ZemoraText {
                Layout.fillWidth: true
                text: reveal.texts.revealTitle
                font: ZemoraTheme.headlineSmall
                color: ZemoraTheme.onSurface
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            ZemoraCard {
                Layout.fillWidth: true
                Layout.topMargin: 24

                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 12

                    // The theme's fonts draw their figures at one width, so the groups line up.
                    ZemoraText {
                        objectName: "revealNumber"
                        Layout.fillWidth: true
                        text: model.groupedNumber
                        font.family: ZemoraTheme.headlineSmall.family
                        font.pixelSize: ZemoraTheme.headlineSmall.pixelSize
                        font.weight: ZemoraTheme.headlineSmall.weight
                        font.letterSpacing: 2
                        color: ZemoraTheme.onSurface
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                    }

                    ZemoraTextButton {
                        objectName: "copyNumber"
                        Layout.alignment: Qt.AlignHCenter
                        text: reveal.texts.copyAction
                        iconName: "copy"
                        onClicked: {
                            if (model.copy())
                                App.snackBar.show(reveal.texts.copied);
                        }
                    }
                }
            }

            // The code on a white square, so that cameras read it on the dark page.
            Rectangle {
                objectName: "revealQrCard"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 20
                implicitWidth: 150 + 2 * 10
                implicitHeight: implicitWidth
                radius: 12
                color: "white"

                QrCode {
                    objectName: "revealQr"
                    anchors.centerIn: parent
                    width: 150
                    height: 150
                    margin: 10
                    color: "black"
                    text: model.number
                    Accessible.role: Accessible.Graphic
                    Accessible.name: reveal.texts.revealQrName
                }
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 20
                text: reveal.texts.revealOnlyKey
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: reveal.texts.revealRecoveryHint
                font: ZemoraTheme.bodySmall
                color: ZemoraTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 24
            }

            ZemoraFilledButton {
                objectName: "savedIt"
                Layout.fillWidth: true
                text: reveal.texts.savedIt
                focus: true
                onClicked: App.router.go("/app")
                Keys.onReturnPressed: App.router.go("/app")
                Keys.onEnterPressed: App.router.go("/app")
            }
        }
    }
}
