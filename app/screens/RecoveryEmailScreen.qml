pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// "/recovery": the address a code is mailed to. The backend's reply does not tell whether
// the address belongs to an account, so every reply leads on to the code screen.
Page {
    id: recovery

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts
    // The address of the request under way, as it was sent.
    property string sentAddress: ""
    // "Invalid email" while the field's address was refused before sending.
    property string addressError: ""

    function submit() {
        if (sending.busy)
            return;
        addressError = form.addressError(field.text, texts);
        if (addressError.length > 0)
            return;
        sentAddress = form.address(field.text);
        sending.recoveryStart(sentAddress);
    }

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: recovery.texts.recoverTitle
    // Keyboard focus starts in the first field, so that typing and Enter work at once.
    Component.onCompleted: field.forceActiveFocus()
    background: Rectangle {
        color: ZemoraTheme.surface
    }
    // Back to where this screen was reached from, as the app bar's back button.
    Keys.onEscapePressed: App.router.back()
    header: OnboardingAppBar {
        texts: recovery.texts
    }

    RecoveryEmailForm {
        id: form
    }

    SessionAction {
        id: sending

        onSucceeded: result => App.router.go("/recovery/code", form.codeArgs(recovery.sentAddress, result))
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
                text: recovery.texts.recoverTitle
                font: ZemoraTheme.headlineSmall
                color: ZemoraTheme.onSurface
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: recovery.texts.recoverIntro
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            ZemoraTextField {
                id: field

                objectName: "emailField"
                Layout.fillWidth: true
                Layout.topMargin: 24
                hint: recovery.texts.emailHint
                focus: true
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: recovery.texts.emailLabel
                onAccepted: recovery.submit()
            }

            ErrorLine {
                text: recovery.addressError.length > 0 ? recovery.addressError : sending.errorText
            }

            ZemoraFilledButton {
                objectName: "continue"
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: recovery.texts.continueAction
                busy: sending.busy
                enabled: !sending.busy
                onClicked: recovery.submit()
            }
        }
    }
}
