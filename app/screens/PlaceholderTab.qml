pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// A tab whose screen is not part of the app yet: its title in the app bar over an empty page.
Item {
    id: tab

    required property string title

    ZemoraAppBar {
        width: parent.width
        title: tab.title
    }
}
