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

    objectName: "languageDialog"
    title: texts.languageLabel
    modal: true
    anchors.centerIn: Overlay.overlay
    width: 300
    padding: 0
    topPadding: 8
    bottomPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: ZemoraTheme.surfaceContainerHigh
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    ColumnLayout {
        width: parent.width
        spacing: 0

        Repeater {
            model: [
                {
                    "choice": "system",
                    "label": root.texts.systemDefault
                },
                {
                    "choice": "es",
                    "label": "Español"
                },
                {
                    "choice": "en",
                    "label": "English"
                }
            ]

            ItemDelegate {
                id: option

                required property string choice
                required property string label
                readonly property bool current: root.account.currentLanguageChoice === choice

                objectName: "language:" + choice
                Layout.fillWidth: true
                Accessible.role: Accessible.RadioButton
                Accessible.name: label
                Accessible.checkable: true
                Accessible.checked: current
                onClicked: {
                    root.close();
                    root.chosen(choice);
                }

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
        }
    }
}
