pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The two-button question that guards an irreversible action: "Cancel" first, then the
// confirm label, drawn in the error colour when `destructive`. `confirmed` is emitted only for
// the confirm button; Cancel, Escape and a tap outside close it without an answer.
Dialog {
    id: root

    required property string message
    required property string confirmLabel
    property bool destructive: false
    readonly property AppLocalizations texts: App.l10n.texts

    signal confirmed

    modal: true

    Overlay.modal: ZemoraScrim {}
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (Overlay.overlay ? Overlay.overlay.width : 400) - 48)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: ZemoraTheme.surfaceContainerHigh

    // The dialog's content item itself, so that it takes the dialog's width: a child bound to
    // availableWidth fed its wrapped height back into the dialog's (a binding loop).
    contentItem: Label {
        text: root.message
        wrapMode: Text.Wrap
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null

        ZemoraTextButton {
            objectName: "confirmCancel"
            text: root.texts.cancel
            onClicked: root.close()
        }

        ZemoraTextButton {
            objectName: "confirmAccept"
            text: root.confirmLabel
            destructive: root.destructive
            onClicked: {
                root.close();
                root.confirmed();
            }
        }
    }
}
