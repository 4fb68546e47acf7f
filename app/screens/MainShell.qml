import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The signed-in frame at "/app": three tabs kept alive side by side, only the selected one
// shown, and the navigation bar below them. A new shell asks for an app update once.
Page {
    id: shell

    readonly property AppLocalizations texts: App.l10n.texts
    property int currentIndex: 0

    objectName: "mainShell"
    // Named like the window; each tab is a screen of its own, announced by its title.
    title: texts.appTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    Component.onCompleted: App.update.checkInBackground()

    // Ctrl+, opens the account tab, as a desktop program's settings; from a screen pushed
    // over the shell too.
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: {
            while (App.router.depth > 1)
                App.router.pop();
            shell.currentIndex = 2;
        }
    }

    StackLayout {
        id: tabs

        anchors.fill: parent
        currentIndex: shell.currentIndex

        // The expired view's redeem and free plan buttons open the shell's sheets. The tab
        // shown holds the shell's keyboard focus, so that it is announced as it opens.
        HomeScreen {
            id: home

            objectName: "homeTab"
            focus: shell.currentIndex === 0
            onRedeemRequested: homeRedeemSheet.showRedeemSheet()
            onFreePlanClaimRequested: homeFreePlanClaim.startFreePlanClaim()
        }

        ServersScreen {
            objectName: "serversTab"
            focus: shell.currentIndex === 1
        }

        AccountScreen {
            objectName: "accountTab"
            focus: shell.currentIndex === 2
        }
    }

    RedeemSheet {
        id: homeRedeemSheet
    }

    FreePlanClaim {
        id: homeFreePlanClaim
    }

    footer: ZemoraNavigationBar {
        objectName: "navigationBar"
        currentIndex: shell.currentIndex
        destinations: [
            ZemoraNavigationDestination {
                label: shell.texts.tabHome
                icon: Component {
                    ZemoraIcon {
                        name: "shieldOutline"
                        color: ZemoraTheme.onSurfaceVariant
                    }
                }
                selectedIcon: Component {
                    ZemoraIcon {
                        name: "shield"
                        color: ZemoraTheme.onSurface
                    }
                }
            },
            ZemoraNavigationDestination {
                label: shell.texts.tabServers
                icon: Component {
                    ZemoraIcon {
                        name: "serversOutline"
                        color: ZemoraTheme.onSurfaceVariant
                    }
                }
                selectedIcon: Component {
                    ZemoraIcon {
                        name: "servers"
                        color: ZemoraTheme.onSurface
                    }
                }
            },
            ZemoraNavigationDestination {
                label: shell.texts.tabAccount
                icon: Component {
                    ZemoraIcon {
                        name: "personOutline"
                        color: ZemoraTheme.onSurfaceVariant
                    }
                }
                selectedIcon: Component {
                    ZemoraIcon {
                        name: "person"
                        color: ZemoraTheme.onSurface
                    }
                }
            }
        ]
        onActivated: index => shell.currentIndex = index
    }
}
