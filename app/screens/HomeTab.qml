pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The home tab until the connection screen joins it: the app's title and, while an update
// is offered, the update card under it.
Item {
    id: home

    readonly property AppLocalizations texts: App.l10n.texts

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: home.texts.appTitle
            font: ZemoraTheme.titleLarge
            color: ZemoraTheme.onSurface
        }

        UpdateCard {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
