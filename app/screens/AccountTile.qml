pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// A plain row of the account screen: an icon in the primary colour, a muted label, the value
// under it in semi-bold, and an optional muted note at the end.
RowLayout {
    id: root

    required property string icon
    required property string label
    required property string value
    property string note: ""

    spacing: 16
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value + (note.length > 0 ? ", " + note : "")

    ZemoraIcon {
        name: root.icon
        color: ZemoraTheme.primary
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Label {
            Layout.fillWidth: true
            text: root.label
            font: ZemoraTheme.bodySmall
            color: ZemoraTheme.onSurfaceVariant
        }

        Label {
            Layout.fillWidth: true
            text: root.value
            wrapMode: Text.Wrap
            font.pixelSize: ZemoraTheme.bodyLarge.pixelSize
            font.weight: Font.DemiBold
            color: ZemoraTheme.onSurface
        }
    }

    Label {
        visible: root.note.length > 0
        text: root.note
        font: ZemoraTheme.bodySmall
        color: ZemoraTheme.onSurfaceVariant
    }
}
