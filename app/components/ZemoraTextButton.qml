pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// The app's text button, the one colour rule for all of them: the label (and the optional
// line icon before it) in the primary colour, in the error colour when `destructive`, faded
// when disabled; a faint state layer of that colour on hover, keyboard focus and press.
Button {
    id: root

    // Qt 6.4's buttons ignore a screen reader's Press: it clicks here, as on every button
    // of the app.
    Accessible.onPressAction: clicked()

    // A ZemoraIcon name; none when empty.
    property string iconName: ""
    property int iconSize: 18
    property bool destructive: false
    // The colour of an enabled button's label and icon; the rule above unless a screen names
    // a quieter one (the welcome screen's channel link).
    property color color: destructive ? ZemoraTheme.error : ZemoraTheme.primary

    readonly property color contentColor: enabled
        ? color
        : Qt.rgba(ZemoraTheme.onSurface.r, ZemoraTheme.onSurface.g, ZemoraTheme.onSurface.b, 0.38)

    flat: true
    font.pixelSize: ZemoraTheme.labelLarge.pixelSize
    font.weight: ZemoraTheme.labelLarge.weight
    font.capitalization: Font.MixedCase
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    horizontalPadding: 12
    verticalPadding: 10
    Accessible.name: text

    // Centred between two fillers: a RowLayout as the content item spans the whole button.
    contentItem: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }

        ZemoraIcon {
            visible: root.iconName.length > 0
            name: root.iconName
            size: root.iconSize
            color: root.contentColor
        }

        Text {
            text: root.text
            font: root.font
            color: root.contentColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }

        Item {
            Layout.fillWidth: true
        }
    }

    background: Rectangle {
        implicitWidth: 48
        implicitHeight: 40
        radius: height / 2
        color: root.contentColor
        opacity: !root.enabled ? 0 : root.down ? 0.12 : root.hovered || root.visualFocus ? 0.08 : 0
    }
}
