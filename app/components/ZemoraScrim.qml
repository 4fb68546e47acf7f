import QtQuick
import Zemora

// What a modal dialog or sheet lays over the page behind it: the scheme's scrim colour at half
// opacity, so that the page darkens. (The style's own dim colour for its dark theme is a light
// grey, which washes the dark page out and turns its buttons pastel.)
Rectangle {
    color: Qt.rgba(ZemoraTheme.scrim.r, ZemoraTheme.scrim.g, ZemoraTheme.scrim.b, 0.5)
}
