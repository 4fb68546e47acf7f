pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The sheet that redeems a prepaid code. Declare one in a screen and open it with
// showRedeemSheet(): it slides up from the bottom with an empty field that has the keyboard
// focus. On success it posts "N months added to your account" and closes; a failure stays in
// the sheet under the field. Closing it while a redemption runs does not cancel it: its
// success is still posted, a failure then shows nothing.
Drawer {
    id: root

    readonly property AppLocalizations texts: App.l10n.texts
    property string errorText: ""

    function showRedeemSheet() {
        errorText = "";
        code.text = codeModel.edit("");
        open();
    }

    function submit() {
        if (!codeModel.complete || redeeming.busy)
            return;
        errorText = "";
        redeeming.redeem(codeModel.code);
    }

    objectName: "redeemSheet"
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 48, parent ? parent.height : content.implicitHeight)
    modal: true
    // Only its own drag closes it; no swipe from the window's edge opens it.
    interactive: opened
    dragMargin: 0
    Material.background: ZemoraTheme.surfaceContainerLow
    onOpened: code.forceActiveFocus()

    RedeemSheetModel {
        id: codeModel
    }

    SessionAction {
        id: redeeming

        onSucceeded: result => {
            App.snackBar.show(root.texts.monthsAdded(result.months));
            root.close();
        }
        onFailed: message => {
            if (root.opened)
                root.errorText = message;
        }
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: root.texts.redeemTitle
            font: ZemoraTheme.titleLarge
            color: ZemoraTheme.onSurface
            Accessible.role: Accessible.Heading
        }

        ZemoraTextField {
            id: code

            objectName: "redeemCodeField"
            Layout.fillWidth: true
            label: root.texts.redeemHint
            horizontalAlignment: TextInput.AlignHCenter
            font.family: "monospace"
            inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onTextEdited: {
                text = codeModel.edit(text);
                cursorPosition = text.length;
            }
            onAccepted: root.submit()
        }

        Label {
            objectName: "redeemError"
            Layout.fillWidth: true
            visible: root.errorText.length > 0
            text: root.errorText
            wrapMode: Text.Wrap
            font: ZemoraTheme.bodySmall
            color: ZemoraTheme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ZemoraFilledButton {
            objectName: "redeemSubmit"
            Layout.fillWidth: true
            text: root.texts.redeemAction
            busy: redeeming.busy
            enabled: codeModel.complete && !redeeming.busy
            onClicked: root.submit()
        }
    }
}
