pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The account number as a QR code, for moving to another device: the bare 16 digits on a
// white rounded square. No buttons; a tap outside or Escape closes it.
Dialog {
    id: root

    required property string number
    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "qrDialog"
    title: texts.qrTitle
    modal: true
    Overlay.modal: ZemoraScrim {}
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Material.background: ZemoraTheme.surfaceContainerHigh

    ColumnLayout {
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 220
            implicitHeight: 220
            radius: 12
            color: "white"

            QrCode {
                objectName: "qrCode"
                anchors.fill: parent
                anchors.margins: 10
                text: root.number
            }
        }

        Label {
            Layout.preferredWidth: 260
            text: root.texts.qrHint
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onSurfaceVariant
        }
    }
}
