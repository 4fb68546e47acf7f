pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The app's small line and solid icons, drawn on a 24-unit grid and scaled to `size`.
Item {
    id: icon

    // "shield", "shieldOutline", "servers", "serversOutline", "person", "personOutline",
    // "update", "close", "copy", "megaphone", "power", "check", "lockClock", "addCard",
    // "giftCard", "send".
    // "update", "close"; for the account screens "eye", "eyeOff", "copy", "qr", "card",
    // "gift", "send", "mailRead", "warning", "devices", "language", "chevronRight",
    // "openInNew", "info", "logout", "delete", "checkCircle", "clock", "phone", "computer",
    // "moreVert", "check", "verified", "data".
    required property string name
    property color color: "white"
    property real size: 24

    // The solid parts (odd-even filled, so inner shapes are cut out) and the 2-unit lines.
    readonly property string fillPath: {
        switch (name) {
        case "shield":
            return "M12 2 4 5v6c0 5 3.4 9.6 8 11 4.6-1.4 8-6 8-11V5z";
        case "servers":
            return "M4 3h16a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z" + "M4 13h16a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1v-6a1 1 0 0 1 1-1z" + "M7.5 6a1 1 0 1 0 0 2 1 1 0 0 0 0-2zM7.5 16a1 1 0 1 0 0 2 1 1 0 0 0 0-2z";
        case "serversOutline":
            return "M7.5 6a1 1 0 1 0 0 2 1 1 0 0 0 0-2zM7.5 16a1 1 0 1 0 0 2 1 1 0 0 0 0-2z";
        case "person":
            return "M12 4a4 4 0 1 1 0 8 4 4 0 0 1 0-8zM4 21v-1c0-3.3 3.6-6 8-6s8 2.7 8 6v1z";
        case "moreVert":
            return "M12 4.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zM12 10.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3zM12 16.5a1.5 1.5 0 1 0 0 3 1.5 1.5 0 0 0 0-3z";
        default:
            return "";
        }
    }
    readonly property string strokePath: {
        switch (name) {
        case "serversOutline":
            // The two racks drawn as lines; their lights are in the solid parts.
            return "M4.5 4h15a.5.5 0 0 1 .5.5v5a.5.5 0 0 1-.5.5h-15a.5.5 0 0 1-.5-.5v-5a.5.5 0 0 1 .5-.5z" + "M4.5 14h15a.5.5 0 0 1 .5.5v5a.5.5 0 0 1-.5.5h-15a.5.5 0 0 1-.5-.5v-5a.5.5 0 0 1 .5-.5z";
        case "shieldOutline":
            return "M12 3 5 5.7V11c0 4.4 2.9 8.4 7 9.8 4.1-1.4 7-5.4 7-9.8V5.7z";
        case "personOutline":
            return "M12 4.5a3.5 3.5 0 1 1 0 7 3.5 3.5 0 0 1 0-7zM5 20.5c0-3 3.1-5.5 7-5.5s7 2.5 7 5.5";
        case "update":
            return "M12 4v11M7.5 10.5 12 15l4.5-4.5M5 19h14";
        case "close":
            return "M6 6l12 12M18 6 6 18";
        case "copy":
            return "M9 8h10a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H9a1 1 0 0 1-1-1V9a1 1 0 0 1 1-1z" + "M5 16H4.5A1.5 1.5 0 0 1 3 14.5V4.5A1.5 1.5 0 0 1 4.5 3h10A1.5 1.5 0 0 1 16 4.5V5";
        case "megaphone":
            return "M3 10v4a1 1 0 0 0 1 1h3l8 4V5L7 9H4a1 1 0 0 0-1 1z" + "M7 15l1.5 5h2.5l-1.2-4.2" + "M18.5 9.5a3.5 3.5 0 0 1 0 5";
        case "power":
            return "M12 3.5v8M7.05 6.05a8 8 0 1 0 9.9 0";
        case "check":
            return "M7.5 12.2l3 3 6-6.4";
        case "lockClock":
            return "M6 10V7.5a5 5 0 0 1 10 0V10M11 21H6a1 1 0 0 1-1-1v-9a1 1 0 0 1 1-1h11" + "M17 13.5a4 4 0 1 1 0 8 4 4 0 0 1 0-8zM17 15.5v2l1.3 1";
        case "addCard":
            return "M21 11V7a1 1 0 0 0-1-1H4a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h9M3 10h18M18 15v6M15 18h6";
        case "giftCard":
            return "M4 7h16a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1zM3 13h18" + "M12 7c-1.5-3-5-3-5-1s3 1 5 1c2 0 5 1 5-1s-3.5-2-5 1zM12 7l-3 6M12 7l3 6";
        case "send":
            return "M4 12 20 4l-5 16-3.5-6.5zM11.5 13.5 20 4";
        case "eye":
            return "M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12zM12 9a3 3 0 1 1 0 6 3 3 0 0 1 0-6z";
        case "eyeOff":
            return "M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12zM12 9a3 3 0 1 1 0 6 3 3 0 0 1 0-6zM4 4l16 16";
        case "qr":
            return "M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h2v2h-2zM18 18h2v2h-2zM14 18h2M18 14h2";
        case "card":
            return "M3 6h18v12H3zM3 10h18M7 15h4";
        case "gift":
            return "M4 10h16v10H4zM3 7h18v3H3zM12 7v13M12 7C10 3 7 4 8 6.5M12 7c2-4 5-3 4-0.5";
        case "mailRead":
            return "M3 10l9-6 9 6v10H3zM3 10l9 6 9-6";
        case "warning":
            return "M12 3 2 20h20zM12 10v5M12 17.5v.5";
        case "devices":
            return "M4 5h14v9H4zM2 17h14M18 9h4v11h-4z";
        case "language":
            return "M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18zM3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18";
        case "chevronRight":
            return "M9 6l6 6-6 6";
        case "openInNew":
            return "M14 4h6v6M20 4l-9 9M18 14v6H4V6h6";
        case "info":
            return "M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18zM12 11v6M12 7.5v.5";
        case "logout":
            return "M10 4H4v16h6M15 8l4 4-4 4M19 12H9";
        case "delete":
            return "M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13";
        case "checkCircle":
            return "M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18zM8 12l3 3 5-6";
        case "clock":
            return "M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18zM12 7v5l3 3";
        case "phone":
            return "M7 2h10v20H7zM11 18h2";
        case "computer":
            return "M3 5h18v11H3zM8 20h8M12 16v4";
        case "verified":
            return "M12 3 5 5.7V11c0 4.4 2.9 8.4 7 9.8 4.1-1.4 7-5.4 7-9.8V5.7zM9 12l2 2 4-4";
        case "data":
            return "M4 20V14M10 20V9M16 20V4M20 20H3";
        default:
            return "";
        }
    }

    implicitWidth: size
    implicitHeight: size

    Shape {
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: icon.size / 24
        antialiasing: true
        // Drawn into a texture twice the icon's size for smooth edges at any scale.
        layer.enabled: true
        layer.smooth: true
        layer.samples: 4
        layer.textureSize.width: Math.ceil(icon.size * 2)
        layer.textureSize.height: Math.ceil(icon.size * 2)

        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillColor: icon.fillPath.length > 0 ? icon.color : "transparent"
            fillRule: ShapePath.OddEvenFill

            PathSvg {
                path: icon.fillPath
            }
        }

        ShapePath {
            strokeColor: icon.strokePath.length > 0 ? icon.color : "transparent"
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin

            PathSvg {
                path: icon.strokePath
            }
        }
    }
}
