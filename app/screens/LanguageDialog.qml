pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The language choice: "System default", "Español", "English", the current one with a check
// mark at its end. A choice emits `chosen` with "system", "es" or "en"; closing it otherwise
// changes nothing.
Dialog {
    id: root

    required property AccountScreenModel account
    readonly property AppLocalizations texts: App.l10n.texts

    signal chosen(string choice)

    function pick(choice: string) {
        close();
        chosen(choice);
    }

    component Choice: ItemDelegate {
        id: option

        required property string choice
        required property string label
        required property bool current

        objectName: "language:" + choice
        Layout.fillWidth: true
        // Tab reaches every choice, and a screen reader's Press picks it, as on every button
        // of the app (Qt 6.4's delegates ignore it).
        focusPolicy: Qt.StrongFocus
        Accessible.onPressAction: clicked()
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checkable: true
        Accessible.checked: current

        contentItem: RowLayout {
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: option.label
                font: ZemoraTheme.bodyLarge
                color: ZemoraTheme.onSurface
            }

            ZemoraIcon {
                visible: option.current
                name: "check"
                color: ZemoraTheme.primary
            }
        }
    }

    objectName: "languageDialog"
    title: texts.languageLabel
    modal: true
    Overlay.modal: ZemoraScrim {}
    anchors.centerIn: Overlay.overlay
    width: 300
    padding: 0
    topPadding: 8
    bottomPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: ZemoraTheme.surfaceContainerHigh

    ColumnLayout {
        width: parent.width
        spacing: 0

        Choice {
            choice: "system"
            label: root.texts.systemDefault
            current: root.account.currentLanguageChoice === choice
            onClicked: root.pick(choice)
        }

        Choice {
            choice: "es"
            label: "Español"
            current: root.account.currentLanguageChoice === choice
            onClicked: root.pick(choice)
        }

        Choice {
            choice: "en"
            label: "English"
            current: root.account.currentLanguageChoice === choice
            onClicked: root.pick(choice)
        }
    }
}
