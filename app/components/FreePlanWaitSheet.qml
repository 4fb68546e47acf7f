pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The sheet that waits for the Telegram bot to confirm the free plan: opened by
// FreePlanClaim once the bot's chat is open. It polls the account status while it is open;
// closing it in any way (Cancel, Escape, a tap outside, dragging it down) stops the polling
// at once. Once confirmed it closes by itself 1.4 s later.
Drawer {
    id: root

    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "freePlanSheet"
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: Math.min(content.implicitHeight + 48, parent ? parent.height : content.implicitHeight)
    modal: true
    Overlay.modal: ZemoraScrim {}
    // Only its own drag closes it; no swipe from the window's edge opens it.
    interactive: opened
    dragMargin: 0
    Material.background: ZemoraTheme.surfaceContainerLow
    onAboutToShow: sheetModel.start()
    onAboutToHide: sheetModel.stop()

    FreePlanSheetModel {
        id: sheetModel

        texts: root.texts
        onCloseRequested: root.close()
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 40
            implicitHeight: 40

            BusyIndicator {
                anchors.fill: parent
                visible: sheetModel.icon === "progress"
                running: visible
            }

            ZemoraIcon {
                anchors.fill: parent
                visible: sheetModel.icon !== "progress"
                name: sheetModel.icon === "check" ? "checkCircle" : "clock"
                size: 40
                color: sheetModel.icon === "check" ? ZemoraTheme.primary : ZemoraTheme.tertiary
            }
        }

        Label {
            objectName: "freePlanTitle"
            Layout.fillWidth: true
            text: sheetModel.title
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: ZemoraTheme.titleMedium
            color: ZemoraTheme.onSurface
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Label {
            Layout.fillWidth: true
            visible: sheetModel.body.length > 0
            text: sheetModel.body
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: ZemoraTheme.bodyMedium
            color: ZemoraTheme.onSurfaceVariant
        }

        ZemoraTextButton {
            objectName: "freePlanCancel"
            Layout.alignment: Qt.AlignHCenter
            visible: sheetModel.showCancel
            text: root.texts.cancel
            onClicked: root.close()
        }
    }
}
