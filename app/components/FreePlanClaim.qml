pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zemora

// Claims or renews the free plan through the Telegram bot. Declare one in a screen and call
// startFreePlanClaim(): it asks the backend for the bot's link, opens it in the browser (or
// Telegram), then shows the waiting sheet. A failure to start or to open the link shows a
// snack bar and no sheet; when the screen is gone by then, nothing is shown.
Item {
    id: root

    readonly property AppLocalizations texts: App.l10n.texts
    readonly property bool busy: starting.busy
    // The waiting sheet is made when the bot's chat has opened and goes once it is closed; a
    // claim started while one is open keeps that one.
    property FreePlanWaitSheet waitSheet: null

    function startFreePlanClaim() {
        starting.startFreePlan();
    }

    function showWaitSheet() {
        if (!waitSheet) {
            const sheet = waitSheetComponent.createObject(root, {
                "parent": root.Overlay.overlay
            });
            sheet.closed.connect(() => sheet.destroy());
            waitSheet = sheet;
        }
        waitSheet.open();
    }

    SessionAction {
        id: starting

        onSucceeded: result => {
            if (!Qt.openUrlExternally(result.link)) {
                App.snackBar.show(root.texts.couldNotOpenChannel);
                return;
            }
            root.showWaitSheet();
        }
        onFailed: message => App.snackBar.show(message)
    }

    Component {
        id: waitSheetComponent

        FreePlanWaitSheet {}
    }
}
