pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Zemora

// The big round power button of the home screen: a glowing, breathing disc while connected,
// a turning quarter arc while connecting or disconnecting, a tinted disc while the tunnel is
// up unverified, a plain outlined disc otherwise. It reports a completed tap through
// `tapped`; while busy it takes no press at all. Space and Enter press it from the keyboard.
// Everything it shows for a stage comes from ConnectButtonModel. The focus ring shows for
// keyboard focus only (Tab or a shortcut), not when a screen hands the button the focus or a
// click takes it, as desktop toolkits draw it.
Item {
    id: button

    required property AppLocalizations texts
    property alias stage: look.stage
    // Set from press to release; a press dragged away or cancelled clears it without a tap.
    readonly property bool pressed: keyPressed || tap.pressed
    property bool keyPressed: false
    readonly property alias model: look

    // Within this radius the glow lies under the disc (radius 110, its edge smoothed).
    readonly property real hiddenGlowRadius: 108

    signal tapped

    implicitWidth: 220
    implicitHeight: 220
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: look.accessibleName
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (!look.busy)
            button.tapped();
    }

    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return;
        event.accepted = true;
        if (!look.busy && !event.isAutoRepeat)
            button.keyPressed = true;
    }
    Keys.onReleased: event => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return;
        event.accepted = true;
        if (event.isAutoRepeat || !button.keyPressed)
            return;
        button.keyPressed = false;
        if (!look.busy)
            button.tapped();
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            keyPressed = false;
    }

    KeyboardFocus {
        id: keyboardFocus

        target: button
    }

    ConnectButtonModel {
        id: look

        theme: ZemoraTheme
        texts: button.texts
        itemVisible: button.visible
        windowVisibility: button.Window.visibility
    }

    // The breath runs back and forth while connected and in sight (2400 ms each way), in steps
    // the model chooses; the model eases it and sizes the glow from it. Stopped, it keeps its
    // value.
    Timer {
        interval: look.breathStepMs
        repeat: true
        running: look.breathing
        onTriggered: look.advanceBreath(interval)
    }

    // The press scale wraps the disc; only the disc's own pieces change from frame to frame.
    Item {
        id: disc

        objectName: "connectDisc"
        anchors.centerIn: parent
        width: 220
        height: 220
        scale: button.pressed ? 0.93 : 1.0

        Behavior on scale {
            // Ease-out-back: overshoots a little before settling.
            NumberAnimation {
                duration: 380
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
            }
        }

        // The glow: a soft ring of the accent colour around the disc, only while connected.
        Shape {
            id: glow

            objectName: "connectGlow"
            visible: look.on
            anchors.centerIn: parent
            width: 2 * look.glowRadius
            height: width

            ShapePath {
                strokeColor: "transparent"
                strokeWidth: -1
                fillGradient: RadialGradient {
                    centerX: glow.width / 2
                    centerY: glow.height / 2
                    centerRadius: look.glowRadius
                    focalX: centerX
                    focalY: centerY

                    GradientStop {
                        position: look.glowStops[0]
                        color: look.glowStopColors[0]
                    }
                    GradientStop {
                        position: look.glowStops[1]
                        color: look.glowStopColors[1]
                    }
                    GradientStop {
                        position: look.glowStops[2]
                        color: look.glowStopColors[2]
                    }
                    GradientStop {
                        position: look.glowStops[3]
                        color: look.glowStopColors[3]
                    }
                    GradientStop {
                        position: look.glowStops[4]
                        color: look.glowStopColors[4]
                    }
                    GradientStop {
                        position: look.glowStops[5]
                        color: look.glowStopColors[5]
                    }
                }

                PathAngleArc {
                    centerX: glow.width / 2
                    centerY: glow.height / 2
                    radiusX: look.glowRadius
                    radiusY: look.glowRadius
                    startAngle: 0
                    sweepAngle: 360
                }
                // A ring, not a full circle: the part under the disc is never seen, and every
                // pixel of it would be drawn again on each step of the breath.
                PathAngleArc {
                    centerX: glow.width / 2
                    centerY: glow.height / 2
                    radiusX: button.hiddenGlowRadius
                    radiusY: button.hiddenGlowRadius
                    startAngle: 0
                    sweepAngle: -360
                }
            }
        }

        Shape {
            id: face

            objectName: "connectFace"
            anchors.fill: parent
            // Smooth edges: the face changes only with the stage.
            layer.enabled: true
            layer.samples: 4
            layer.smooth: true

            ShapePath {
                strokeColor: look.hasRing ? look.ringColor : "transparent"
                strokeWidth: look.hasRing ? 1 : -1
                fillGradient: RadialGradient {
                    centerX: 110
                    centerY: 110
                    centerRadius: 110
                    focalX: 110
                    focalY: 110

                    GradientStop {
                        position: 0
                        color: look.fillCenterColor
                    }
                    GradientStop {
                        position: 1
                        color: look.fillEdgeColor
                    }
                }

                PathAngleArc {
                    centerX: 110
                    centerY: 110
                    radiusX: look.hasRing ? 109.5 : 110
                    radiusY: radiusX
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }

        // The quarter arc turns once every 1100 ms while busy; it is turned, not redrawn.
        Shape {
            id: arc

            objectName: "connectArc"
            anchors.fill: parent
            visible: look.busy
            layer.enabled: true
            layer.samples: 4
            layer.smooth: true

            ShapePath {
                strokeColor: look.accentColor
                strokeWidth: 3.5
                capStyle: ShapePath.RoundCap
                fillColor: "transparent"

                PathAngleArc {
                    centerX: 110
                    centerY: 110
                    radiusX: 110 - 1.75
                    radiusY: 110 - 1.75
                    startAngle: 0
                    sweepAngle: 90
                }
            }

            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1100
                loops: Animation.Infinite
                running: look.busy
            }
        }

        ZemoraIcon {
            anchors.centerIn: parent
            name: "power"
            size: 84
            color: look.iconColor
        }

        // Keyboard focus (Tab, or a shortcut), as desktop toolkits draw it.
        Rectangle {
            objectName: "focusRing"
            anchors.centerIn: parent
            width: 234
            height: 234
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: ZemoraTheme.primary
            visible: button.activeFocus && keyboardFocus.shown
        }
    }

    TapHandler {
        id: tap

        objectName: "connectTap"
        // While busy there is no press handling at all.
        enabled: !look.busy
        // A held press still ends in a tap.
        longPressThreshold: 3600
        // A press that began before the stage went busy is not taken either.
        onTapped: {
            if (!look.busy)
                button.tapped();
        }
    }
}
