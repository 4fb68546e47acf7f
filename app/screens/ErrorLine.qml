pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zemora

// The error line under a field; takes no room while there is nothing to say.
ZemoraText {
    objectName: "errorLine"
    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.topMargin: 4
    visible: text.length > 0
    font: ZemoraTheme.bodySmall
    color: ZemoraTheme.error
    wrapMode: Text.Wrap
    Accessible.role: Accessible.AlertMessage
}
