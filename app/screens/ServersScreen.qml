pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The servers tab: the server locations the backend offers, automatic choice first, the
// chosen one marked. A choice applies to the next connection and leaves a running tunnel
// as it is. While the list loads (and while the list's own retries run) a spinner shows;
// once they are spent, only "Retry".
Page {
    id: screen

    readonly property AppLocalizations texts: App.l10n.texts

    objectName: "serversScreen"
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: screen.texts.tabServers
    background: null

    ServersModel {
        id: servers

        source: App.servers
        vpn: App.vpn
    }

    header: ZemoraAppBar {
        title: screen.texts.tabServers
    }

    BusyIndicator {
        objectName: "serversLoading"
        anchors.centerIn: parent
        running: servers.loading
        visible: servers.loading
        Accessible.role: Accessible.ProgressBar
        Accessible.name: screen.texts.loading
    }

    ZemoraTextButton {
        objectName: "serversRetry"
        anchors.centerIn: parent
        visible: servers.failed
        text: screen.texts.retry
        onClicked: servers.retry()
    }

    // The automatic card first, then the servers' list under it. Not the list's header:
    // Qt 6.4's list views make their header outside the file's context, which a bound
    // component refuses.
    ServerCard {
        id: automatic

        objectName: "automaticCard"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: servers.loaded
        flag: "\u{1F310}"
        title: screen.texts.automaticServer
        selected: servers.automaticSelected
        onClicked: {
            if (servers.selectAutomatic())
                App.snackBar.show(screen.texts.reconnectToApply);
        }
    }

    ListView {
        id: list

        objectName: "serversList"
        anchors.top: automatic.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        visible: servers.loaded
        clip: true
        spacing: 10
        bottomMargin: 10
        model: servers
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: screen.texts.tabServers

        delegate: ServerCard {
            required property int index
            required property string serverId
            required property string city
            required property string country

            objectName: "server:" + serverId
            width: list.width
            title: city
            subtitle: country
            onClicked: {
                if (servers.select(index))
                    App.snackBar.show(screen.texts.reconnectToApply);
            }
        }
    }
}
