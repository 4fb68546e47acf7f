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

    function startFreePlanClaim() {
        starting.startFreePlan();
    }

    SessionAction {
        id: starting

        onSucceeded: result => {
            if (!Qt.openUrlExternally(result.link)) {
                App.snackBar.show(root.texts.couldNotOpenChannel);
                return;
            }
            waitSheet.open();
        }
        onFailed: message => App.snackBar.show(message)
    }

    FreePlanWaitSheet {
        id: waitSheet
    }
}
