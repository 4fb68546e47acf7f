import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The signed-in frame at "/app": three tabs kept alive side by side, only the selected one
// shown, and the navigation bar below them. A new shell asks for an app update once.
Page {
    id: shell

    required property string location
    readonly property AppLocalizations texts: App.l10n.texts
    property int currentIndex: 0
    // Set once a tab is first chosen; a tab once made stays.
    property bool serversTabWanted: false
    property bool accountTabWanted: false

    objectName: "mainShell"
    // Named like the window; each tab is a screen of its own, announced by its title.
    title: texts.appTitle
    background: Rectangle {
        color: ZemoraTheme.surface
    }

    Component.onCompleted: App.update.checkInBackground()
    onCurrentIndexChanged: {
        if (currentIndex === 1)
            serversTabWanted = true;
        else if (currentIndex === 2)
            accountTabWanted = true;
    }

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

        // The servers and account tabs are made the first time they are chosen and kept from
        // then on, so their state still survives tab switches. A shell only looked at on its
        // home tab never builds them: not the server list and its flags (whose colour font
        // alone is megabytes), not the account screen with its dialogs and monospaced number.
        // They are named by file, so that not even their types are loaded before then.
        Loader {
            focus: shell.currentIndex === 1
            source: shell.serversTabWanted ? Qt.resolvedUrl("ServersScreen.qml") : ""
            onLoaded: {
                item.objectName = "serversTab";
                item.focus = true;
            }
        }

        Loader {
            focus: shell.currentIndex === 2
            source: shell.accountTabWanted ? Qt.resolvedUrl("AccountScreen.qml") : ""
            onLoaded: {
                item.objectName = "accountTab";
                item.focus = true;
            }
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
