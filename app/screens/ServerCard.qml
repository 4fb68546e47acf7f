pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// One choice of the servers screen: the flag, the city (or "Automatic") with the country
// under it, and a check mark when chosen, on a rounded background that takes the primary
// colour when selected.
ItemDelegate {
    id: card

    // Qt 6.4's buttons ignore a screen reader's Press: it clicks here, as on every button
    // of the app.
    Accessible.onPressAction: clicked()

    required property string flag
    required property string title
    property string subtitle
    required property bool selected

    padding: 14
    leftPadding: 16
    rightPadding: 16
    // A row of the list that Tab reaches, read by its title with the country as its
    // description.
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.checkable: true
    Accessible.checked: selected

    background: Rectangle {
        radius: 20
        color: card.selected ? Qt.rgba(ZemoraTheme.primary.r, ZemoraTheme.primary.g, ZemoraTheme.primary.b, 0.12) : ZemoraTheme.surfaceContainerLow
        border.width: card.visualFocus ? 2 : 0
        border.color: ZemoraTheme.primary

        Behavior on color {
            ColorAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }

        // The state layer, clipped to the rounded shape.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: ZemoraTheme.onSurface
            opacity: card.down ? 0.1 : card.hovered ? 0.05 : 0
        }
    }

    contentItem: RowLayout {
        spacing: 16

        Text {
            objectName: "flag"
            text: card.flag
            font.pixelSize: 28
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: ZemoraTheme.bodyLarge.pixelSize
                font.weight: Font.DemiBold
                color: ZemoraTheme.onSurface
                elide: Text.ElideRight
            }

            Text {
                Layout.fillWidth: true
                visible: card.subtitle.length > 0
                text: card.subtitle
                font: ZemoraTheme.bodyMedium
                color: ZemoraTheme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }

        // A filled check-mark circle when chosen, an empty ring otherwise.
        Rectangle {
            objectName: "selectionMark"
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: card.selected ? ZemoraTheme.primary : "transparent"
            border.width: card.selected ? 0 : 2
            border.color: ZemoraTheme.outlineVariant

            ZemoraIcon {
                anchors.centerIn: parent
                visible: card.selected
                name: "check"
                size: 20
                color: ZemoraTheme.onPrimary
            }
        }
    }
}
