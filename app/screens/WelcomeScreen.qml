pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Zemora

// "/welcome": the brand, a new anonymous account in one tap, the way to sign in with a
// number, and the Telegram channel.
Page {
    id: welcome

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: welcome.texts.appTitle
    // Keyboard focus starts on the main action.
    Component.onCompleted: createButton.forceActiveFocus()
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    SessionAction {
        id: creating

        // The reveal screen, not the main shell: the new number must be seen once.
        onSucceeded: App.router.go("/reveal")
        onFailed: message => App.snackBar.show(message)
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content

            anchors.fill: parent
            anchors.margins: 24
            spacing: 0

            Item {
                Layout.fillHeight: true
            }

            // The mark in a soft glow of the primary colour.
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 88 + 2 * 28
                implicitHeight: implicitWidth

                Shape {
                    anchors.fill: parent

                    ShapePath {
                        strokeColor: "transparent"
                        fillGradient: RadialGradient {
                            centerX: 72
                            centerY: 72
                            centerRadius: 72
                            focalX: 72
                            focalY: 72

                            GradientStop {
                                position: 0
                                color: Qt.rgba(ZemoraTheme.primary.r, ZemoraTheme.primary.g, ZemoraTheme.primary.b, 0.18)
                            }
                            GradientStop {
                                position: 1
                                color: "transparent"
                            }
                        }

                        PathAngleArc {
                            centerX: 72
                            centerY: 72
                            radiusX: 72
                            radiusY: 72
                            startAngle: 0
                            sweepAngle: 360
                        }
                    }
                }

                ZemoraMark {
                    anchors.centerIn: parent
                    size: 88
                    color: ZemoraTheme.primary
                }
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: welcome.texts.appTitle
                font: ZemoraTheme.displaySmall
                fontSizeMode: Text.HorizontalFit
                color: ZemoraTheme.onSurface
                horizontalAlignment: Text.AlignHCenter
                Accessible.role: Accessible.Heading
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: welcome.texts.welcomeTagline
                font: ZemoraTheme.bodyLarge
                color: ZemoraTheme.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Item {
                Layout.fillHeight: true
            }

            ZemoraFilledButton {
                id: createButton

                objectName: "createAccount"
                Layout.fillWidth: true
                text: welcome.texts.createAccount
                busy: creating.busy
                enabled: !creating.busy
                focus: true
                onClicked: creating.createAccount()
                Keys.onReturnPressed: creating.createAccount()
                Keys.onEnterPressed: creating.createAccount()
            }

            ZemoraTextButton {
                objectName: "haveAccount"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: welcome.texts.haveAccount
                enabled: !creating.busy
                onClicked: App.router.go("/login")
            }

            // The quiet link to the channel: muted, in the small body style.
            ZemoraTextButton {
                objectName: "telegramChannel"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: welcome.texts.telegramChannel
                iconName: "megaphone"
                color: ZemoraTheme.onSurfaceVariant
                font.pixelSize: ZemoraTheme.bodySmall.pixelSize
                font.weight: ZemoraTheme.bodySmall.weight
                onClicked: {
                    if (!App.links.openTelegramChannel())
                        App.snackBar.show(welcome.texts.couldNotOpenChannel);
                }
            }
        }
    }
}
