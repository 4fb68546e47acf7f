import QtQml

// One destination of the navigation bar: its label and its icons, drawn when the destination
// is not selected and when it is (the selected one falls back to `icon`). Each icon is a small
// item of about 24 × 24 in the colour it wants, for example
//     icon: Component { ZemoraIcon { name: "shieldOutline"; color: ZemoraTheme.onSurfaceVariant } }
QtObject {
    required property string label
    property Component icon
    property Component selectedIcon
}
