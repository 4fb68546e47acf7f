pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zemora

// The root view: one window that shows the router's stack of pages, in the dark theme and
// the language of the active texts.
ApplicationWindow {
    id: window

    readonly property AppLocalizations texts: App.l10n.texts

    title: texts.appTitle
    width: 440
    height: 800
    minimumWidth: 360
    minimumHeight: 600
    visible: true
    color: ZemoraTheme.pageBackground
    // Button labels as written ("Cancel", not the style's "CANCEL"); every control inherits it.
    font.capitalization: Font.MixedCase
    Material.theme: Material.Dark
    Material.primary: ZemoraTheme.primary
    Material.accent: ZemoraTheme.primary
    Material.background: ZemoraTheme.surface
    Material.foreground: ZemoraTheme.onSurface

    Behavior on color {
        ColorAnimation {
            duration: 200
            easing.type: Easing.Linear
        }
    }

    function pageFor(location: string): Component {
        switch (location) {
        case "/":
            return splashPage;
        case "/welcome":
            return welcomePage;
        case "/login":
            return loginPage;
        case "/recovery":
            return recoveryEmailPage;
        case "/recovery/code":
            return recoveryCodePage;
        case "/reveal":
            return revealPage;
        case "/app":
            return shellPage;
        case "/app/email":
            return linkEmailPage;
        case "/app/devices":
            return devicesPage;
        default:
            return placeholderPage;
        }
    }

    function show(change: int) {
        const page = pageFor(App.router.location);
        const properties = {
            "location": App.router.location
        };
        if (change === AppRouter.Pushed)
            pages.push(page, properties);
        else if (change === AppRouter.Popped)
            pages.pop();
        else
            pages.replace(null, page, properties);
        // The keyboard focus moves into the screen that is shown (to its main control where it
        // names one), so that a screen reader announces the screen by its title.
        if (pages.currentItem)
            pages.currentItem.forceActiveFocus();
    }

    StackView {
        id: pages

        objectName: "pages"
        anchors.fill: parent
        Component.onCompleted: window.show(AppRouter.Replaced)
    }

    // Above the pages, sheets and dialogs, so a message outlives what posted it.
    ZemoraSnackBar {
        parent: Overlay.overlay
    }

    Connections {
        function onNavigated(change: int) {
            window.show(change);
        }

        target: App.router
    }

    Component {
        id: splashPage

        SplashScreen {
            required property string location
        }
    }

    Component {
        id: shellPage

        MainShell {
            required property string location
        }
    }

    Component {
        id: welcomePage

        WelcomeScreen {}
    }

    Component {
        id: loginPage

        NumberLoginScreen {}
    }

    Component {
        id: recoveryEmailPage

        RecoveryEmailScreen {}
    }

    Component {
        id: recoveryCodePage

        RecoveryCodeScreen {}
    }

    Component {
        id: revealPage

        NumberRevealScreen {}
    }

    Component {
        id: linkEmailPage

        LinkEmailScreen {}
    }

    Component {
        id: devicesPage

        DevicesScreen {}
    }

    Component {
        id: placeholderPage

        PlaceholderPage {}
    }
}
