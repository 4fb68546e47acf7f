pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// Redeems a prepaid code. Declare one in a screen and call showRedeemSheet(): each call makes
// a new sheet that slides up from the bottom with an empty field that has the keyboard focus
// and nothing running. On success it posts "N months added to your account" and closes; a
// failure stays in the sheet under the field. Closing a sheet while its redemption runs does
// not cancel it: the closed sheet waits for it out of sight, posts its success all the same
// and then goes, while its failure shows nothing. A sheet opened meanwhile is a new one,
// which the old redemption never reaches.
Item {
    id: launcher

    function showRedeemSheet() {
        sheetComponent.createObject(launcher, {
            "parent": launcher.Overlay.overlay
        });
    }

    Component {
        id: sheetComponent

        Drawer {
            id: sheet

            readonly property AppLocalizations texts: App.l10n.texts
            property string errorText: ""

            function submit() {
                if (!codeModel.complete || redeeming.busy)
                    return;
                errorText = "";
                redeeming.redeem(codeModel.code);
            }

            // Goes once it is closed and its redemption, if any, has ended.
            function leaveWhenDone() {
                if (!sheet.visible && !redeeming.busy)
                    sheet.destroy();
            }

            objectName: "redeemSheet"
            edge: Qt.BottomEdge
            width: parent ? parent.width : 0
            height: Math.min(content.implicitHeight + 48, parent ? parent.height : content.implicitHeight)
            modal: true
            Overlay.modal: ZemoraScrim {}
            // Only its own drag closes it; no swipe from the window's edge opens it.
            interactive: opened
            dragMargin: 0
            Material.background: ZemoraTheme.surfaceContainerLow
            Component.onCompleted: open()
            onOpened: code.forceActiveFocus()
            onClosed: leaveWhenDone()

            RedeemSheetModel {
                id: codeModel
            }

            SessionAction {
                id: redeeming

                onSucceeded: result => {
                    App.snackBar.show(sheet.texts.monthsAdded(result.months));
                    if (sheet.visible)
                        sheet.close();
                    else
                        sheet.leaveWhenDone();
                }
                onFailed: message => {
                    if (sheet.visible)
                        sheet.errorText = message;
                    else
                        sheet.leaveWhenDone();
                }
            }

            ColumnLayout {
                id: content

                anchors.fill: parent
                anchors.margins: 24
                spacing: 16

                Label {
                    Layout.fillWidth: true
                    text: sheet.texts.redeemTitle
                    font: ZemoraTheme.titleLarge
                    color: ZemoraTheme.onSurface
                    Accessible.role: Accessible.Heading
                }

                ZemoraTextField {
                    id: code

                    objectName: "redeemCodeField"
                    Layout.fillWidth: true
                    hint: sheet.texts.redeemHint
                    horizontalAlignment: TextInput.AlignHCenter
                    font.family: "monospace"
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    onTextEdited: {
                        text = codeModel.edit(text);
                        cursorPosition = text.length;
                    }
                    onAccepted: sheet.submit()
                }

                Label {
                    objectName: "redeemError"
                    Layout.fillWidth: true
                    visible: sheet.errorText.length > 0
                    text: sheet.errorText
                    wrapMode: Text.Wrap
                    font: ZemoraTheme.bodySmall
                    color: ZemoraTheme.error
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }

                ZemoraFilledButton {
                    objectName: "redeemSubmit"
                    Layout.fillWidth: true
                    text: sheet.texts.redeemAction
                    busy: redeeming.busy
                    enabled: codeModel.complete && !redeeming.busy
                    onClicked: sheet.submit()
                }
            }
        }
    }
}
