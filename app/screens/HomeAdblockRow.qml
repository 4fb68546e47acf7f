pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The "Block ads" switch of the information card; always enabled. `toggled` carries the
// switch's new value to the screen.
RowLayout {
    id: row

    required property string label
    required property bool checked

    signal toggled(bool enabled)

    spacing: 12

    Label {
        Layout.fillWidth: true
        text: row.label
        font: ZemoraTheme.bodyMedium
        color: ZemoraTheme.onSurfaceVariant
    }

    Switch {
        objectName: "adblockSwitch"
        checked: row.checked
        padding: 0
        Accessible.name: row.label
        // A screen reader's Press or Toggle goes the way of a click: Qt 6.4's own flips the
        // switch without `toggled`, so the choice was shown but never made.
        Accessible.onPressAction: row.toggled(!checked)
        Accessible.onToggleAction: row.toggled(!checked)
        onToggled: {
            const wanted = checked;
            // The switch shows the holder's state, not its own.
            checked = Qt.binding(() => row.checked);
            row.toggled(wanted);
        }
    }
}
