pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// "/recovery/code": the six-digit code mailed to the address; a right code signs in with the
// account's number and shows it. A new code may be asked for once the wait has run out.
Page {
    id: code

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    function submit() {
        model.verify(field.text);
    }

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: code.texts.checkEmailTitle
    // Keyboard focus starts in the first field, so that typing and Enter work at once.
    Component.onCompleted: field.forceActiveFocus()
    background: Rectangle {
        color: ZemoraTheme.surface
    }
    // Back to where this screen was reached from, as the app bar's back button.
    Keys.onEscapePressed: App.router.back()
    header: OnboardingAppBar {
        texts: code.texts
    }

    // Takes the address and the request from the navigation that opened the screen.
    RecoveryCodeModel {
        id: model

        onVerified: App.router.go("/reveal")
        onResent: field.clear()
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content

            x: 24
            y: 8
            width: parent.width - 48
            spacing: 0

            ZemoraText {
                Layout.fillWidth: true
                text: code.texts.checkEmailTitle
                font: ZemoraTheme.headlineSmall
                color: ZemoraTheme.onSurface
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: code.texts.codeSentIf(model.email)
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            ZemoraTextField {
                id: field

                objectName: "codeField"
                Layout.fillWidth: true
                Layout.topMargin: 24
                hint: code.texts.codeHint
                focus: true
                maximumLength: 6
                horizontalAlignment: TextInput.AlignHCenter
                font.family: ZemoraTheme.headlineMedium.family
                font.pixelSize: ZemoraTheme.headlineMedium.pixelSize
                font.weight: ZemoraTheme.headlineMedium.weight
                font.letterSpacing: 12
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]{0,6}/
                }
                Accessible.name: code.texts.codeHint
                onAccepted: code.submit()
            }

            ErrorLine {
                text: model.errorText
            }

            ZemoraFilledButton {
                objectName: "verify"
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: code.texts.verifyAction
                busy: model.busy
                enabled: model.canVerify(field.text, model.busy)
                onClicked: code.submit()
            }

            ZemoraTextButton {
                objectName: "resend"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: model.resendLabel
                enabled: model.canResend
                onClicked: model.resend()
            }
        }
    }
}
