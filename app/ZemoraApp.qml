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
    // The page on top, when it is a Page (every screen of the stack is).
    readonly property Page currentPage: pages.currentItem as Page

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

    // Each screen's file, loaded the first time the router shows it: a page named here as an
    // inline component would have every screen's type (and all it uses) loaded and compiled
    // before the first frame, whichever screen is shown.
    function pageFor(location: string): url {
        switch (location) {
        case "/welcome":
            return Qt.resolvedUrl("WelcomeScreen.qml");
        case "/login":
            return Qt.resolvedUrl("NumberLoginScreen.qml");
        case "/recovery":
            return Qt.resolvedUrl("RecoveryEmailScreen.qml");
        case "/recovery/code":
            return Qt.resolvedUrl("RecoveryCodeScreen.qml");
        case "/reveal":
            return Qt.resolvedUrl("NumberRevealScreen.qml");
        case "/app":
            return Qt.resolvedUrl("MainShell.qml");
        case "/app/email":
            return Qt.resolvedUrl("LinkEmailScreen.qml");
        case "/app/devices":
            return Qt.resolvedUrl("DevicesScreen.qml");
        }
        // "/", and nothing else: the router knows no other location.
        return Qt.resolvedUrl("SplashScreen.qml");
    }

    // Applies one change of the router's stack (see PageStackFollower) to the pages.
    function apply(replaceAll: bool, pop: int, push: list<string>) {
        let rest = push;
        if (replaceAll) {
            pages.replace(null, pageFor(rest[0]), {
                "location": rest[0]
            });
            rest = rest.slice(1);
        } else if (pop > 0) {
            pages.pop(pages.get(pages.depth - 1 - pop));
        }
        for (const location of rest)
            pages.push(pageFor(location), {
                "location": location
            });
        // The keyboard focus moves into the screen that is shown (to its main control where it
        // names one), so that a screen reader announces the screen by its title.
        if (pages.currentItem)
            pages.currentItem.forceActiveFocus();
    }

    StackView {
        id: pages

        objectName: "pages"
        anchors.fill: parent
        Component.onCompleted: follower.showNow()
    }

    // The pages follow the router a turn late, so that a location only passed on the way
    // within one turn is never built.
    PageStackFollower {
        id: follower

        router: App.router
        onChange: (replaceAll, pop, push) => window.apply(replaceAll, pop, push)
    }

    // Above the pages, sheets and dialogs, so a message outlives what posted it; and above the
    // page's own bar at the bottom (the main shell's navigation bar), never over it.
    ZemoraSnackBar {
        parent: Overlay.overlay
        bottomClearance: window.currentPage && window.currentPage.footer && window.currentPage.footer.visible ? window.currentPage.footer.height : 0
    }
}
