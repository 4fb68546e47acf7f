pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The home screen while the account is not active: a card that offers to top up, to redeem
// a prepaid code and, by the state of the free plan, to claim or renew it through Telegram
// or when to come back.
Item {
    id: view

    required property HomeModel model
    required property AppLocalizations texts

    signal topUpRequested
    signal redeemRequested
    signal freePlanClaimRequested

    ZemoraCard {
        objectName: "expiredCard"
        // The card (a focus scope) holds the screen's main control while this view is the
        // one shown.
        focus: view.visible
        anchors.centerIn: parent
        width: parent.width
        padding: 24

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            ZemoraIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "lockClock"
                size: 64
                color: ZemoraTheme.error
            }

            Label {
                Layout.topMargin: 16
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.texts.expiredTitle
                font: ZemoraTheme.titleLarge
                color: ZemoraTheme.onSurface
                Accessible.role: Accessible.Heading
            }

            Label {
                Layout.topMargin: 8
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.texts.expiredBody
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
            }

            ZemoraFilledButton {
                objectName: "topUp"
                Layout.topMargin: 20
                Layout.alignment: Qt.AlignHCenter
                // The icon sits before the label.
                leftPadding: 52
                text: view.texts.expiredTopUp
                focus: true
                onClicked: view.topUpRequested()

                ZemoraIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 24
                    name: "addCard"
                    size: 20
                    color: ZemoraTheme.onPrimary
                }
            }

            ZemoraTextButton {
                objectName: "redeemCode"
                Layout.topMargin: 8
                Layout.alignment: Qt.AlignHCenter
                text: view.texts.expiredRedeemCode
                iconName: "giftCard"
                onClicked: view.redeemRequested()
            }

            ZemoraTextButton {
                objectName: "freePlanOffer"
                Layout.alignment: Qt.AlignHCenter
                visible: view.model.showFreePlanButton
                text: view.model.freePlanLabel
                iconName: "send"
                onClicked: view.freePlanClaimRequested()
            }

            Label {
                objectName: "comeBackNote"
                Layout.topMargin: 12
                Layout.fillWidth: true
                visible: text.length > 0
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: view.model.comeBackNote
                font: ZemoraTheme.bodySmall
                color: ZemoraTheme.onSurfaceVariant
            }
        }
    }
}
