pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zemora

// A text button with a small line icon before its label, in the primary colour.
Button {
    id: button

    // Qt 6.4's buttons ignore a screen reader's Press: it clicks here, as on every button
    // of the app.
    Accessible.onPressAction: clicked()

    required property string iconName

    flat: true
    font.pixelSize: ZemoraTheme.labelLarge.pixelSize
    font.weight: ZemoraTheme.labelLarge.weight
    font.capitalization: Font.MixedCase
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 8

        ZemoraIcon {
            name: button.iconName
            size: 18
            color: ZemoraTheme.primary
        }

        Text {
            text: button.text
            font: button.font
            color: ZemoraTheme.primary
        }
    }
}
