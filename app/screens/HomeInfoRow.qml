pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// One line of the home screen's information card: the label at the start, the value at the
// end in a heavier weight.
RowLayout {
    id: row

    required property string label
    required property string value

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Label {
        text: row.label
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
    }

    Label {
        objectName: "infoValue"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignRight
        text: row.value
        font.pixelSize: ZemoraTheme.bodyMedium.pixelSize
        font.weight: Font.DemiBold
        color: ZemoraTheme.onSurface
        elide: Text.ElideRight
    }
}
