pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// "/login": sign in with the 16-digit account number. Success needs no move of its own: the
// signed-in session sends "/login" on to the main shell.
Page {
    id: login

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts

    function submit() {
        if (!form.canSubmit(field.text, signing.busy))
            return;
        signing.loginWithNumber(form.digits(field.text));
    }

    objectName: "page:" + location
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: login.texts.loginTitle
    // Keyboard focus starts in the first field, so that typing and Enter work at once.
    Component.onCompleted: field.forceActiveFocus()
    background: Rectangle {
        color: ZemoraTheme.surface
    }
    // Back to where this screen was reached from, as the app bar's back button.
    Keys.onEscapePressed: App.router.back()
    header: OnboardingAppBar {
        texts: login.texts
    }

    NumberLoginForm {
        id: form
    }

    GroupedInputFormatterAdaptor {
        id: formatter

        kind: "accountNumber"
    }

    SessionAction {
        id: signing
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
                text: login.texts.loginTitle
                font: ZemoraTheme.headlineSmall
                color: ZemoraTheme.onSurface
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            ZemoraText {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: login.texts.loginIntro
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
                wrapMode: Text.Wrap
            }

            ZemoraTextField {
                id: field

                objectName: "numberField"
                Layout.fillWidth: true
                Layout.topMargin: 24
                hint: login.texts.accountNumberHint
                focus: true
                horizontalAlignment: TextInput.AlignHCenter
                font.family: ZemoraTheme.titleLarge.family
                font.pixelSize: ZemoraTheme.titleLarge.pixelSize
                font.weight: ZemoraTheme.titleLarge.weight
                font.letterSpacing: 2
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                Accessible.name: login.texts.accountNumberLabel
                onTextEdited: {
                    text = formatter.format(text);
                    cursorPosition = text.length;
                }
                onAccepted: login.submit()
            }

            ErrorLine {
                text: signing.errorText
            }

            ZemoraFilledButton {
                objectName: "signIn"
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: login.texts.signIn
                busy: signing.busy
                enabled: form.canSubmit(field.text, signing.busy)
                onClicked: login.submit()
            }

            ZemoraTextButton {
                objectName: "lostNumber"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: login.texts.lostNumber
                enabled: !signing.busy
                onClicked: App.router.go("/recovery")
            }
        }
    }
}
