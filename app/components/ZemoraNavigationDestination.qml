import QtQml

// One destination of the navigation bar: its label and its icons when not selected and when
// selected.
QtObject {
    required property string label
    property url icon
    property url selectedIcon
}
