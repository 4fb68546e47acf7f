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

            // A plain item, not a button control: Qt 6.4's button controls put their own
            // "push button" role back once a screen reader is active, and a tab must read as
            // a page tab.
            delegate: Item {
                id: destination

                required property ZemoraNavigationDestination modelData
                required property int index
                readonly property bool selected: index === root.currentIndex
                readonly property string text: modelData.label

                function activate() {
                    root.currentIndex = index;
                    root.activated(index);
                }

                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: content.implicitHeight + 28
                activeFocusOnTab: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                Accessible.focusable: true
                Accessible.onPressAction: activate()
                Keys.onSpacePressed: activate()
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()

                TapHandler {
                    onTapped: destination.activate()
                }

                // Where the keyboard is, for those who move with Tab.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 12
                    color: "transparent"
                    border.width: 2
                    border.color: ZemoraTheme.primary
                    visible: destination.activeFocus
                }

                Column {
                    id: content

                    anchors.top: parent.top
                    anchors.topMargin: 12
                    anchors.horizontalCenter: parent.horizontalCenter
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
                        // The tab itself carries the label.
                        Accessible.ignored: true
                        font: ZemoraTheme.navigationBarLabelFont
                        color: destination.selected ? ZemoraTheme.onSurface
                                                    : ZemoraTheme.onSurfaceVariant
                    }
                }
            }
        }
    }
}
