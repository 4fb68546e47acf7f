pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The main shell's bottom navigation bar: one destination per entry of `destinations`, the
// selected one behind a pill in the primary colour at low opacity. Choosing a destination makes
// it current and reports it through `activated`.
Rectangle {
    id: root

    required property list<ZemoraNavigationDestination> destinations
    property int currentIndex: 0

    signal activated(int index)

    implicitHeight: ZemoraTheme.navigationBarHeight
    color: ZemoraTheme.navigationBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        Repeater {
            model: root.destinations

            delegate: AbstractButton {
                id: destination

                required property ZemoraNavigationDestination modelData
                required property int index
                readonly property bool selected: index === root.currentIndex

                Layout.fillWidth: true
                Layout.fillHeight: true
                text: modelData.label
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                onClicked: {
                    root.currentIndex = index;
                    root.activated(index);
                }

                contentItem: Column {
                    spacing: 4

                    Rectangle {
                        objectName: "indicator"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 32
                        radius: 16
                        color: destination.selected ? ZemoraTheme.navigationBarIndicatorColor
                                                    : "transparent"

                        Loader {
                            anchors.centerIn: parent
                            sourceComponent: destination.selected && destination.modelData.selectedIcon
                                             ? destination.modelData.selectedIcon
                                             : destination.modelData.icon
                        }
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: destination.text
                        font: ZemoraTheme.navigationBarLabelFont
                        color: destination.selected ? ZemoraTheme.onSurface
                                                    : ZemoraTheme.onSurfaceVariant
                    }
                }

                background: null
                topPadding: 12
                bottomPadding: 16
            }
        }
    }
}
