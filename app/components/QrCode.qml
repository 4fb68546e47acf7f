pragma ComponentBehavior: Bound
import QtQuick

// PLACEHOLDER until the QR code item made with libqrencode joins this branch: it keeps the
// type's interface (a `text` to encode, drawn to the item's size) but draws only a frame with
// the text in it, which no scanner reads.
Item {
    id: root

    property string text: ""

    implicitWidth: 200
    implicitHeight: 200
    Accessible.role: Accessible.Graphic
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: "black"
        border.width: 2

        Text {
            anchors.fill: parent
            anchors.margins: 12
            text: root.text
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "monospace"
            color: "black"
        }
    }
}
