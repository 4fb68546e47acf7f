pragma ComponentBehavior: Bound
import QtQuick
import Zemora

// A rounded badge with a dot and the stage's name in capitals, in the stage's colour on a
// faint fill of it. The colour changes over 300 ms; a new text cross-fades over 250 ms.
Rectangle {
    id: pill

    required property string text
    required property color tone

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Behavior on tone {
        ColorAnimation {
            duration: 300
        }
    }

    Row {
        id: row

        anchors.centerIn: parent
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 9
            height: 9
            radius: 4.5
            color: pill.tone
        }

        // The old text fades out while the new one fades in, in the same place.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Math.max(current.implicitWidth, previous.opacity > 0 ? previous.implicitWidth : 0)
            implicitHeight: current.implicitHeight

            Text {
                id: previous

                opacity: 0
                color: pill.tone
                // 12.5 logical pixels: pixel sizes are whole numbers, points are not (96 per inch).
                font.pointSize: 9.375
                font.weight: Font.Bold
                font.letterSpacing: 1.2
            }

            Text {
                id: current

                objectName: "statusPillText"
                text: pill.text
                color: pill.tone
                // 12.5 logical pixels: pixel sizes are whole numbers, points are not (96 per inch).
                font.pointSize: 9.375
                font.weight: Font.Bold
                font.letterSpacing: 1.2
                property string shown: ""

                onTextChanged: {
                    if (shown.length > 0 && shown !== text) {
                        previous.text = shown;
                        fade.restart();
                    }
                    shown = text;
                }
                Component.onCompleted: shown = text
            }

            ParallelAnimation {
                id: fade

                NumberAnimation {
                    target: previous
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 250
                }
                NumberAnimation {
                    target: current
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 250
                }
            }
        }
    }
}
