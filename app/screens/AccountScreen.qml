pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zemora

// The account tab: the account number (masked until asked for, copyable, as a QR code), the
// status and free plan rows, the ways to add time, the settings card (recovery e-mail,
// devices, language), the about card, and signing out or deleting the account. Every text
// and choice comes from AccountScreenModel, which follows the session.
FocusScope {
    id: screen

    readonly property AppLocalizations texts: App.l10n.texts

    function openLink(url: url, failure: string) {
        if (!Qt.openUrlExternally(url))
            App.snackBar.show(failure);
    }

    objectName: "accountScreen"
    // The screen, announced by its title.
    Accessible.role: Accessible.Pane
    Accessible.name: screen.texts.tabAccount

    // A row of the about card that opens a page of the website.
    component LinkRow: ItemDelegate {
        id: linkRow

        // A row of the list: Tab reaches it.
        focusPolicy: Qt.StrongFocus

        required property string name
        required property string label
        required property string path

        objectName: "link:" + name
        Layout.fillWidth: true
        Accessible.role: Accessible.Link
        Accessible.name: label

        contentItem: RowLayout {
            spacing: 16

            Label {
                Layout.fillWidth: true
                text: linkRow.label
                font: ZemoraTheme.bodyLarge
                color: ZemoraTheme.onSurface
            }

            ZemoraIcon {
                name: "openInNew"
                color: ZemoraTheme.onSurfaceVariant
            }
        }
    }

    AccountScreenModel {
        id: accountModel

        session: App.session
        texts: screen.texts
        languageCode: App.locale.languageCode
    }

    // The account actions; sign-out and unlink failures show nothing, the session stays.
    SessionAction {
        id: unlinking
    }

    SessionAction {
        id: signingOut
    }

    SessionAction {
        id: deleting

        onFailed: errorText => App.snackBar.show(errorText)
    }

    RedeemSheet {
        id: redeemSheet
    }

    FreePlanClaim {
        id: freePlanClaim
    }

    QrDialog {
        id: qrDialog

        number: accountModel.accountNumber
    }

    LanguageDialog {
        id: languageDialog

        account: accountModel
        onChosen: choice => App.locale.setLanguage(accountModel.languageCodeOf(choice))
    }

    // The linked recovery address's menu, opened under its button.
    Menu {
        id: recoveryMenu

        MenuItem {
            Accessible.onPressAction: clicked()
            objectName: "recoveryChange"
            text: screen.texts.changeEmail
            Accessible.name: text
            onTriggered: App.router.push("/app/email")
        }

        MenuItem {
            Accessible.onPressAction: clicked()
            objectName: "recoveryRemove"
            text: screen.texts.removeEmail
            Accessible.name: text
            onTriggered: unlinkDialog.open()
        }
    }

    ConfirmDialog {
        id: unlinkDialog

        objectName: "unlinkDialog"
        title: screen.texts.unlinkTitle
        message: screen.texts.unlinkMessage
        confirmLabel: screen.texts.removeEmail
        onConfirmed: unlinking.unlinkEmail()
    }

    ConfirmDialog {
        id: signOutDialog

        objectName: "signOutDialog"
        title: screen.texts.signOutTitle
        message: screen.texts.signOutMessage
        confirmLabel: screen.texts.signOut
        onConfirmed: signingOut.signOut()
    }

    ConfirmDialog {
        id: deleteDialog

        objectName: "deleteDialog"
        title: screen.texts.deleteTitle
        message: screen.texts.deleteMessage
        confirmLabel: screen.texts.deleteForever
        destructive: true
        onConfirmed: deleting.deleteAccount()
    }

    ZemoraAppBar {
        id: appBar

        width: parent.width
        title: screen.texts.tabAccount
    }

    Flickable {
        id: scroller

        objectName: "accountScroller"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: list.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {}

        FocusInView {
            flickable: scroller
        }

        ColumnLayout {
            id: list

            x: 16
            y: 8
            width: scroller.width - 32
            spacing: 12

            // The number card, or the card saying this device has no number.
            ZemoraCard {
                objectName: "numberCard"
                Layout.fillWidth: true
                visible: accountModel.hasNumber

                RowLayout {
                    anchors.fill: parent
                    spacing: 4

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        Label {
                            text: screen.texts.accountNumberCaption
                            font: ZemoraTheme.bodySmall
                            color: ZemoraTheme.onSurfaceVariant
                        }

                        Label {
                            objectName: "accountNumber"
                            Layout.fillWidth: true
                            text: accountModel.shownNumber
                            font.family: "monospace"
                            font.pixelSize: 18
                            font.weight: Font.DemiBold
                            color: ZemoraTheme.onSurface
                            Accessible.role: Accessible.StaticText
                            Accessible.name: accountModel.numberVisible ? text : screen.texts.accountNumberCaption
                        }
                    }

                    ToolButton {
                        Accessible.onPressAction: clicked()
                        objectName: "numberEye"
                        Accessible.role: Accessible.Button
                        Accessible.name: accountModel.numberVisible ? screen.texts.hideNumber : screen.texts.showNumber
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: accountModel.toggleNumberVisible()

                        contentItem: ZemoraIcon {
                            name: accountModel.numberVisible ? "eyeOff" : "eye"
                            color: ZemoraTheme.onSurfaceVariant
                        }
                    }

                    ToolButton {
                        Accessible.onPressAction: clicked()
                        objectName: "numberCopy"
                        Accessible.role: Accessible.Button
                        Accessible.name: screen.texts.copyNumber
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: {
                            if (accountModel.copyNumber())
                                App.snackBar.show(screen.texts.copied);
                        }

                        contentItem: ZemoraIcon {
                            name: "copy"
                            color: ZemoraTheme.onSurfaceVariant
                        }
                    }

                    ToolButton {
                        Accessible.onPressAction: clicked()
                        objectName: "numberQr"
                        Accessible.role: Accessible.Button
                        Accessible.name: screen.texts.showQr
                        ToolTip.visible: hovered
                        ToolTip.text: screen.texts.showQr
                        onClicked: qrDialog.open()

                        contentItem: ZemoraIcon {
                            name: "qr"
                            color: ZemoraTheme.onSurfaceVariant
                        }
                    }
                }
            }

            ZemoraCard {
                objectName: "numberMissingCard"
                Layout.fillWidth: true
                visible: !accountModel.hasNumber

                RowLayout {
                    anchors.fill: parent
                    spacing: 12

                    ZemoraIcon {
                        name: "warning"
                        color: ZemoraTheme.tertiary
                    }

                    Label {
                        Layout.fillWidth: true
                        text: screen.texts.numberMissing
                        wrapMode: Text.Wrap
                        font: ZemoraTheme.bodyMedium
                        color: ZemoraTheme.onSurface
                    }

                    ZemoraTextButton {
                        objectName: "recoverByEmail"
                        visible: accountModel.offerRecovery
                        text: screen.texts.recoverByEmail
                        onClicked: App.router.push("/recovery")
                    }
                }
            }

            // The status card: the status row and the free plan row, each when known.
            ZemoraCard {
                objectName: "statusCard"
                Layout.fillWidth: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 16

                    AccountTile {
                        objectName: "statusRow"
                        Layout.fillWidth: true
                        visible: accountModel.showStatusRow
                        icon: "verified"
                        label: screen.texts.statusLabel
                        value: accountModel.statusLine
                        note: accountModel.daysLeftNote
                    }

                    RowLayout {
                        objectName: "freePlanRow"
                        Layout.fillWidth: true
                        visible: accountModel.showFreePlanRow
                        spacing: 16

                        ZemoraIcon {
                            name: "data"
                            color: accountModel.freePlanActive ? ZemoraTheme.primary : ZemoraTheme.tertiary
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6

                            Label {
                                text: screen.texts.freePlanTitle
                                font: ZemoraTheme.bodySmall
                                color: ZemoraTheme.onSurfaceVariant
                            }

                            Rectangle {
                                objectName: "freePlanBar"
                                Layout.fillWidth: true
                                visible: accountModel.freePlanShowBar
                                implicitHeight: 4
                                radius: 2
                                color: ZemoraTheme.surfaceContainerHighest

                                Rectangle {
                                    width: parent.width * accountModel.freePlanBarValue
                                    height: parent.height
                                    radius: 2
                                    color: ZemoraTheme.primary
                                }
                            }

                            Label {
                                objectName: "freePlanLine"
                                Layout.fillWidth: true
                                text: accountModel.freePlanLine
                                wrapMode: Text.Wrap
                                font.pixelSize: ZemoraTheme.bodyMedium.pixelSize
                                font.weight: Font.Bold
                                color: ZemoraTheme.onSurface
                            }
                        }

                        ZemoraTextButton {
                            objectName: "freePlanRenew"
                            visible: accountModel.freePlanRenewable
                            text: screen.texts.renew
                            enabled: !freePlanClaim.busy
                            onClicked: freePlanClaim.startFreePlanClaim()
                        }
                    }
                }
            }

            ZemoraFilledButton {
                objectName: "topUp"
                Layout.fillWidth: true
                text: screen.texts.topUp
                iconName: "card"
                onClicked: {
                    if (!App.links.openTopup(accountModel.accountNumber))
                        App.snackBar.show(screen.texts.couldNotOpenBrowser);
                }
            }

            ZemoraFilledButton {
                objectName: "redeemCode"
                Layout.fillWidth: true
                tonal: true
                text: screen.texts.redeemCode
                iconName: "gift"
                onClicked: redeemSheet.showRedeemSheet()
            }

            ZemoraTextButton {
                objectName: "telegramOffer"
                Layout.fillWidth: true
                visible: accountModel.showTelegramOffer
                text: screen.texts.telegramOffer
                iconName: "send"
                enabled: !freePlanClaim.busy
                onClicked: freePlanClaim.startFreePlanClaim()
            }

            // The settings card: recovery e-mail, devices, language.
            ZemoraCard {
                objectName: "settingsCard"
                Layout.fillWidth: true
                padding: 0

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    ItemDelegate {
                        id: recoveryRow

                        // A row of the list: Tab reaches it.
                        focusPolicy: Qt.StrongFocus

                        Accessible.onPressAction: clicked()
                        objectName: "recoveryRow"
                        Layout.fillWidth: true
                        // Linked, the row itself does nothing: its menu changes or removes.
                        enabled: true
                        Accessible.role: accountModel.recoveryLinked ? Accessible.StaticText : Accessible.Button
                        Accessible.name: screen.texts.linkEmailTitle + ": " + (accountModel.recoveryLinked ? screen.texts.recoveryLinked : screen.texts.noRecoveryEmail)
                        onClicked: {
                            if (!accountModel.recoveryLinked)
                                App.router.push("/app/email");
                        }

                        contentItem: RowLayout {
                            spacing: 16

                            ZemoraIcon {
                                name: accountModel.recoveryLinked ? "mailRead" : "warning"
                                color: accountModel.recoveryLinked ? ZemoraTheme.primary : ZemoraTheme.tertiary
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    text: screen.texts.linkEmailTitle
                                    font: ZemoraTheme.bodyLarge
                                    color: ZemoraTheme.onSurface
                                }

                                Label {
                                    objectName: "recoverySubtitle"
                                    Layout.fillWidth: true
                                    text: accountModel.recoveryLinked ? screen.texts.recoveryLinked : screen.texts.noRecoveryEmail
                                    wrapMode: Text.Wrap
                                    font: ZemoraTheme.bodySmall
                                    color: ZemoraTheme.onSurfaceVariant
                                }
                            }

                            ToolButton {
                                Accessible.onPressAction: clicked()
                                objectName: "recoveryMenuButton"
                                visible: accountModel.recoveryLinked
                                implicitWidth: 24
                                implicitHeight: 24
                                padding: 0
                                Accessible.role: Accessible.ButtonMenu
                                Accessible.name: screen.texts.recoveryOptions
                                onClicked: recoveryMenu.popup(this, 0, height)

                                contentItem: ZemoraIcon {
                                    name: "moreVert"
                                    color: ZemoraTheme.onSurfaceVariant
                                }

                            }

                            ZemoraIcon {
                                visible: !accountModel.recoveryLinked
                                name: "chevronRight"
                                color: ZemoraTheme.onSurfaceVariant
                            }
                        }
                    }

                    ItemDelegate {
                        // A row of the list: Tab reaches it.
                        focusPolicy: Qt.StrongFocus
                        Accessible.onPressAction: clicked()
                        objectName: "devicesRow"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Button
                        Accessible.name: screen.texts.devicesTitle + (accountModel.devicesSubtitle.length > 0 ? ": " + accountModel.devicesSubtitle : "")
                        onClicked: App.router.push("/app/devices")

                        contentItem: RowLayout {
                            spacing: 16

                            ZemoraIcon {
                                name: "devices"
                                color: ZemoraTheme.primary
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    // A nested layout grows only where one of its items does.
                                    Layout.fillWidth: true
                                    text: screen.texts.devicesTitle
                                    font: ZemoraTheme.bodyLarge
                                    color: ZemoraTheme.onSurface
                                }

                                Label {
                                    objectName: "devicesSubtitle"
                                    Layout.fillWidth: true
                                    visible: accountModel.devicesSubtitle.length > 0
                                    text: accountModel.devicesSubtitle
                                    font: ZemoraTheme.bodySmall
                                    color: ZemoraTheme.onSurfaceVariant
                                }
                            }

                            ZemoraIcon {
                                name: "chevronRight"
                                color: ZemoraTheme.onSurfaceVariant
                            }
                        }
                    }

                    ItemDelegate {
                        // A row of the list: Tab reaches it.
                        focusPolicy: Qt.StrongFocus
                        Accessible.onPressAction: clicked()
                        objectName: "languageRow"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Button
                        Accessible.name: screen.texts.languageLabel + ": " + accountModel.languageLabel
                        onClicked: languageDialog.open()

                        contentItem: RowLayout {
                            spacing: 16

                            ZemoraIcon {
                                name: "language"
                                color: ZemoraTheme.primary
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    // A nested layout grows only where one of its items does.
                                    Layout.fillWidth: true
                                    text: screen.texts.languageLabel
                                    font: ZemoraTheme.bodyLarge
                                    color: ZemoraTheme.onSurface
                                }

                                Label {
                                    objectName: "languageSubtitle"
                                    Layout.fillWidth: true
                                    text: accountModel.languageLabel
                                    font: ZemoraTheme.bodySmall
                                    color: ZemoraTheme.onSurfaceVariant
                                }
                            }

                            ZemoraIcon {
                                name: "chevronRight"
                                color: ZemoraTheme.onSurfaceVariant
                            }
                        }
                    }
                }
            }

            // How the app starts with the session; only where the app keeps these choices.
            ZemoraCard {
                objectName: "startupCard"
                Layout.fillWidth: true
                padding: 0
                visible: App.startup !== null

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Repeater {
                        model: ["launchAtLogin", "connectAtStart"]

                        delegate: RowLayout {
                            id: choiceRow

                            required property string modelData
                            readonly property string label: modelData === "launchAtLogin" ? screen.texts.launchAtLogin : screen.texts.connectAtStart
                            readonly property bool on: App.startup !== null && (modelData === "launchAtLogin" ? App.startup.launchAtLogin : App.startup.connectAtStart)

                            Layout.fillWidth: true
                            Layout.margins: 16
                            spacing: 16

                            Label {
                                Layout.fillWidth: true
                                text: choiceRow.label
                                wrapMode: Text.Wrap
                                font: ZemoraTheme.bodyLarge
                                color: ZemoraTheme.onSurface
                            }

                            Switch {
                                objectName: choiceRow.modelData + "Switch"
                                checked: choiceRow.on
                                padding: 0
                                Accessible.name: choiceRow.label
                                Accessible.onPressAction: choiceRow.choose(!checked)
                                Accessible.onToggleAction: choiceRow.choose(!checked)
                                onToggled: {
                                    const wanted = checked;
                                    // The switch shows the holder's choice, not its own.
                                    checked = Qt.binding(() => choiceRow.on);
                                    choiceRow.choose(wanted);
                                }
                            }

                            function choose(wanted: bool) {
                                if (modelData === "launchAtLogin")
                                    App.startup.setLaunchAtLogin(wanted);
                                else
                                    App.startup.setConnectAtStart(wanted);
                            }
                        }
                    }
                }
            }

            Label {
                Layout.topMargin: 8
                text: screen.texts.aboutHeading
                font: ZemoraTheme.titleSmall
                color: ZemoraTheme.onSurfaceVariant
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            // The about card: the channel, the website's pages and the version.
            ZemoraCard {
                objectName: "aboutCard"
                Layout.fillWidth: true
                padding: 0

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    ItemDelegate {
                        // A row of the list: Tab reaches it.
                        focusPolicy: Qt.StrongFocus
                        Accessible.onPressAction: clicked()
                        objectName: "telegramChannel"
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Link
                        Accessible.name: screen.texts.telegramChannel
                        onClicked: {
                            if (!App.links.openTelegramChannel())
                                App.snackBar.show(screen.texts.couldNotOpenChannel);
                        }

                        contentItem: RowLayout {
                            spacing: 16

                            ZemoraIcon {
                                name: "send"
                                color: ZemoraTheme.primary
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                Label {
                                    text: screen.texts.telegramChannel
                                    font: ZemoraTheme.bodyLarge
                                    color: ZemoraTheme.onSurface
                                }

                                Label {
                                    Layout.fillWidth: true
                                    text: screen.texts.telegramChannelSubtitle
                                    wrapMode: Text.Wrap
                                    font: ZemoraTheme.bodySmall
                                    color: ZemoraTheme.onSurfaceVariant
                                }
                            }

                            ZemoraIcon {
                                name: "openInNew"
                                color: ZemoraTheme.onSurfaceVariant
                            }
                        }
                    }

                    LinkRow {
                        name: "website"
                        onClicked: screen.openLink(App.links.siteUri(path), screen.texts.couldNotOpenLink)
                        label: screen.texts.website
                        path: ""
                    }

                    LinkRow {
                        name: "privacy"
                        onClicked: screen.openLink(App.links.siteUri(path), screen.texts.couldNotOpenLink)
                        label: screen.texts.privacyPolicy
                        path: "/privacy"
                    }

                    LinkRow {
                        name: "terms"
                        onClicked: screen.openLink(App.links.siteUri(path), screen.texts.couldNotOpenLink)
                        label: screen.texts.termsOfService
                        path: "/terms"
                    }

                    AccountTile {
                        objectName: "versionRow"
                        Layout.fillWidth: true
                        Layout.margins: 16
                        visible: App.appVersion.hasValue
                        icon: "info"
                        label: screen.texts.versionLabel
                        value: App.appVersion.hasValue ? App.appVersion.value : ""
                    }
                }
            }

            // For support: the version, the platform, the service's state and the app's recent
            // log, without secrets, on the clipboard.
            Button {
                Accessible.onPressAction: clicked()
                objectName: "copyDiagnostics"
                Layout.fillWidth: true
                flat: true
                enabled: !diagnostics.busy
                text: screen.texts.copyDiagnostics
                Accessible.name: text
                onClicked: diagnostics.copy()

                DiagnosticsAction {
                    id: diagnostics

                    onCopied: App.snackBar.show(screen.texts.diagnosticsCopied)
                }
            }

            ZemoraOutlinedButton {
                objectName: "signOut"
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: screen.texts.signOut
                iconName: "logout"
                onClicked: signOutDialog.open()
            }

            ZemoraTextButton {
                objectName: "deleteAccount"
                Layout.fillWidth: true
                text: screen.texts.deleteAccount
                iconName: "delete"
                destructive: true
                onClicked: deleteDialog.open()
            }
        }
    }
}
