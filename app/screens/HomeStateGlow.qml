pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The soft glow behind the whole home screen: a radial gradient from the stage's colour to
// nothing, centred across and an eighth of the height above the middle, reaching 0.9 of the
// shorter side. A new colour blends in over 600 ms.
Shape {
    id: glow

    required property color tone
    readonly property real reach: 0.9 * Math.min(width, height)

    // Drawn once into a texture of a quarter of its size, which every frame then only copies:
    // the gradient is so soft that the smaller texture cannot be told from it, and it sits
    // behind the whole screen, under a connect button that is drawn again ten times a second.
    // Each texel is copied onto its 4 x 4 pixels as it is: from one texel to the next the colour
    // changes by less than a level of 8 bits, and a software renderer would otherwise blend four
    // texels for every pixel of the window on every frame.
    layer.enabled: true
    layer.smooth: false
    // Qt.size() gives a QSizeF, which the layer rounds to its whole-texel QSize; the tooling
    // does not know that conversion.
    layer.textureSize: Qt.size(Math.ceil(width / 4), Math.ceil(height / 4)) // qmllint disable type

    Behavior on tone {
        ColorAnimation {
            duration: 600
        }
    }

    ShapePath {
        strokeColor: "transparent"
        strokeWidth: -1
        fillGradient: RadialGradient {
            centerX: glow.width / 2
            centerY: glow.height * 0.375
            centerRadius: glow.reach
            focalX: centerX
            focalY: centerY

            GradientStop {
                position: 0
                color: glow.tone
            }
            GradientStop {
                position: 1
                color: Qt.rgba(glow.tone.r, glow.tone.g, glow.tone.b, 0)
            }
        }

        startX: 0
        startY: 0
        PathLine {
            x: glow.width
            y: 0
        }
        PathLine {
            x: glow.width
            y: glow.height
        }
        PathLine {
            x: 0
            y: glow.height
        }
        PathLine {
            x: 0
            y: 0
        }
    }
}
