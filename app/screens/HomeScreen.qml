pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The home tab: the glow of the tunnel's stage behind everything, the app's title, the
// update card while an update is offered, and the connect view while the account may
// connect, else the expired view. What it shows is decided by HomeModel.
//
// The redeem sheet and the free plan claim belong to the shell, which connects
// `redeemRequested` and `freePlanClaimRequested`.
FocusScope {
    id: home

    readonly property AppLocalizations texts: App.l10n.texts
    readonly property alias model: homeModel

    signal redeemRequested
    signal freePlanClaimRequested

    objectName: "homeScreen"
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: home.texts.tabHome

    HomeModel {
        id: homeModel

        vpn: App.vpn
        session: App.session
        texts: home.texts
        theme: ZemoraTheme
    }

    HomeStateGlow {
        anchors.fill: parent
        tone: homeModel.glowColor
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 20
        anchors.bottomMargin: 16
        spacing: 0

        Label {
            objectName: "homeTitle"
            Layout.fillWidth: true
            text: home.texts.appTitle
            font: ZemoraTheme.titleLarge
            color: ZemoraTheme.onSurface
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        UpdateCard {
            id: updateCard

            Layout.fillWidth: true
            Layout.topMargin: 16
        }

        HomeConnectView {
            objectName: "connectView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: homeModel.entitled
            model: homeModel
            texts: home.texts
            onManageDevicesRequested: App.router.push("/app/devices")
            onReconnectNoteWanted: App.snackBar.show(home.texts.reconnectToApply)
        }

        HomeExpiredView {
            objectName: "expiredView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !homeModel.entitled
            model: homeModel
            texts: home.texts
            onTopUpRequested: {
                if (!App.links.openTopup(homeModel.accountNumber))
                    App.snackBar.show(App.l10n.texts.couldNotOpenBrowser);
            }
            onRedeemRequested: home.redeemRequested()
            onFreePlanClaimRequested: home.freePlanClaimRequested()
        }
    }
}
