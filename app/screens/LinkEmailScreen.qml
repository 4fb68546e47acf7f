pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// "/app/email": links a recovery e-mail in two steps, the address and then the mailed
// 6-digit code, and returns to the account screen once linked.
Page {
    id: screen

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: screen.texts.linkEmailTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    header: ZemoraAppBar {
        title: screen.texts.linkEmailTitle
        leading: ToolButton {
            objectName: "back"
            text: "‹"
            font.pixelSize: 28
            Accessible.role: Accessible.Button
            Accessible.name: screen.texts.back
            onClicked: App.router.pop()
        }
    }

    Component.onCompleted: emailField.forceActiveFocus()

    LinkEmailModel {
        id: linkModel

        texts: screen.texts
        code: codeField.text
        onCodeSent: {
            codeField.text = "";
            codeField.forceActiveFocus();
        }
        onLinked: App.router.pop()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Label {
            objectName: "linkEmailIntro"
            Layout.fillWidth: true
            text: linkModel.introText
            wrapMode: Text.Wrap
            font: ZemoraTheme.bodyLarge
            color: ZemoraTheme.onSurface
        }

        ZemoraTextField {
            id: emailField

            objectName: "emailField"
            Layout.fillWidth: true
            visible: !linkModel.codeStep
            hint: screen.texts.emailHint
            Accessible.name: screen.texts.emailLabel
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onAccepted: linkModel.sendCode(text)
        }

        ZemoraTextField {
            id: codeField

            objectName: "codeField"
            Layout.fillWidth: true
            visible: linkModel.codeStep
            hint: screen.texts.codeHint
            horizontalAlignment: TextInput.AlignHCenter
            font.letterSpacing: 6
            maximumLength: 6
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]{0,6}/
            }
            onAccepted: linkModel.verify()
        }

        Label {
            objectName: "linkEmailError"
            Layout.fillWidth: true
            visible: linkModel.errorText.length > 0
            text: linkModel.errorText
            wrapMode: Text.Wrap
            font: ZemoraTheme.bodySmall
            color: ZemoraTheme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ZemoraFilledButton {
            objectName: "linkEmailSubmit"
            Layout.fillWidth: true
            text: linkModel.codeStep ? screen.texts.verifyAction : screen.texts.continueAction
            busy: linkModel.busy
            enabled: linkModel.codeStep ? linkModel.verifyEnabled : !linkModel.busy
            onClicked: linkModel.codeStep ? linkModel.verify() : linkModel.sendCode(emailField.text)
        }

        ZemoraTextButton {
            objectName: "resendCode"
            Layout.alignment: Qt.AlignHCenter
            visible: linkModel.codeStep
            text: linkModel.resendLabel
            enabled: linkModel.resendEnabled
            onClicked: linkModel.sendCode("", true)
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
