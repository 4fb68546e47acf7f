/*
 * Supplies the English wording for the app's screens, dialogs, tray and notifications by
 * overriding the text methods of AppLocalizations. Most methods return a fixed literal, while
 * those that take a value join it between literal pieces, and three that depend on a count hand
 * singular and plural forms to plural(). The class keeps no state of its own, so a result depends
 * on the arguments alone. Choosing which message fits a situation, and formatting dates, sizes and
 * durations, is left to the caller. Some texts quote or restate others by hand, so a changed label
 * or figure may need the same change elsewhere in the wording.
 */
#include "l10n/app_localizations_en.h"

// The language code goes straight to the base constructor together with the parent, and this class
// stores neither. The body is empty because the texts are literals built into the methods, with
// nothing to load or prepare before the first call.
AppLocalizationsEn::AppLocalizationsEn(QObject* parent)
    : AppLocalizations(QStringLiteral("en"), parent) {}

// Shared by every screen.

QString AppLocalizationsEn::appTitle() const {
    return QStringLiteral("Zemora VPN");
}

QString AppLocalizationsEn::genericError() const {
    return QStringLiteral("Something went wrong. Please try again.");
}

QString AppLocalizationsEn::noConnection() const {
    return QStringLiteral("No connection to the Zemora servers. Check your internet connection.");
}

QString AppLocalizationsEn::retry() const {
    return QStringLiteral("Retry");
}

QString AppLocalizationsEn::loading() const {
    return QStringLiteral("Loading…");
}

QString AppLocalizationsEn::back() const {
    return QStringLiteral("Back");
}

QString AppLocalizationsEn::close() const {
    return QStringLiteral("Close");
}

QString AppLocalizationsEn::linkEmailTitle() const {
    return QStringLiteral("Recovery email");
}

QString AppLocalizationsEn::devicesTitle() const {
    return QStringLiteral("Devices");
}

// Main shell.

QString AppLocalizationsEn::tabHome() const {
    return QStringLiteral("Home");
}

QString AppLocalizationsEn::tabServers() const {
    return QStringLiteral("Servers");
}

QString AppLocalizationsEn::tabAccount() const {
    return QStringLiteral("Account");
}

// Splash screen.

QString AppLocalizationsEn::storageErrorTitle() const {
    return QStringLiteral("Couldn't open the keystore");
}

// Asks the user to unlock the keystore and retry, so it only suits a failure that a second attempt
// can clear. The wording also says the app can't go on, which rules it out for storage problems
// the app can work around.
QString AppLocalizationsEn::storageErrorExplanation() const {
    return QStringLiteral(
        "Your session is stored there, so the app can't go on. Unlock it and retry.");
}

// Update card.

QString AppLocalizationsEn::updateAvailable() const {
    return QStringLiteral("Update available");
}

QString AppLocalizationsEn::updateAction() const {
    return QStringLiteral("Update");
}

QString AppLocalizationsEn::installAction() const {
    return QStringLiteral("Install");
}

// Ties the update to being able to connect, while updateAvailable() merely announces that one
// exists. Nothing here compares versions, so the caller has to know which of the two applies.
QString AppLocalizationsEn::updateMandatory() const {
    return QStringLiteral("This version is no longer supported. Update to keep connecting.");
}

// Puts the version between two literals that carry the surrounding spaces: "1.4.0" gives "Version
// 1.4.0 is ready to install." An empty version would leave two spaces in a row and no number.
QString AppLocalizationsEn::updateReady(const QString& version) const {
    return QStringLiteral("Version ") + version + QStringLiteral(" is ready to install.");
}

QString AppLocalizationsEn::updateDownloading() const {
    return QStringLiteral("Downloading…");
}

// Prints the number as it comes, with no clamping to 0–100, so 42 gives "Downloading… 42%". When
// no percentage is known, updateDownloading() is the text without a figure.
QString AppLocalizationsEn::updateDownloadingPercent(int percent) const {
    return QStringLiteral("Downloading… ") + QString::number(percent) + QStringLiteral("%");
}

QString AppLocalizationsEn::updateInstalling() const {
    return QStringLiteral("Installing…");
}

QString AppLocalizationsEn::updateFailed() const {
    return QStringLiteral("The update failed. Please try again.");
}

// The duration opens the sentence and must arrive already worded with its unit: "3 min" gives "3
// min left". A bare number would read as "3 left".
QString AppLocalizationsEn::updateTimeLeft(const QString& duration) const {
    return duration + QStringLiteral(" left");
}

// Failures of the account operations.

QString AppLocalizationsEn::waitAndRetry(int seconds) const {
    // The "s" is the unit symbol for seconds and not a plural ending, so no singular form is
    // needed: 1 gives "Wait 1s and try again." Long waits aren't turned into minutes either, so 90
    // stays "90s".
    return QStringLiteral("Wait ") + QString::number(seconds) + QStringLiteral("s and try again.");
}

// Limits the wait to asking for another code, while waitAndRetry() speaks of the attempt in
// general. A user who sees this one can still type in a code that has already arrived.
QString AppLocalizationsEn::waitBeforeNewCode(int seconds) const {
    return QStringLiteral("Wait ") + QString::number(seconds) +
           QStringLiteral("s before requesting another code.");
}

QString AppLocalizationsEn::invalidAccountNumber() const {
    return QStringLiteral("Invalid account number");
}

QString AppLocalizationsEn::wrongCode(int attemptsLeft) const {
    // Zero and negative counts are caught before plural() is called, so the user never reads that
    // 0 attempts are left. The singular form has its digit written out and the plural one marks
    // the place with %1: 1 gives "Wrong code. 1 attempt left.", 3 gives "Wrong code. 3 attempts
    // left." and 0 gives the advice to request a new code.
    return attemptsLeft < 1
               ? QStringLiteral("Wrong code. Request a new one if the problem persists.")
               : plural(attemptsLeft, u"Wrong code. 1 attempt left.",
                        u"Wrong code. %1 attempts left.");
}

// Like tooManyAttempts(), this sends the user off for a new code, because typing the old one again
// can't help. wrongCode() differs: while attempts are left it doesn't ask for a new one.
QString AppLocalizationsEn::codeExpired() const {
    return QStringLiteral("The code expired. Request a new one.");
}

QString AppLocalizationsEn::tooManyAttempts() const {
    return QStringLiteral("Too many attempts. Request a new code.");
}

QString AppLocalizationsEn::redeemInvalidCode() const {
    return QStringLiteral("Invalid code. Check it was typed correctly.");
}

// Kept apart from redeemInvalidCode(), which asks the user to check the typing. Here the code was
// recognised but is spent, so that advice would mislead.
QString AppLocalizationsEn::redeemAlreadyUsed() const {
    return QStringLiteral("This code was already redeemed.");
}

QString AppLocalizationsEn::accountDisabled() const {
    return QStringLiteral("Your account is disabled. Write to us.");
}

QString AppLocalizationsEn::freePlanUnavailable() const {
    return QStringLiteral("The free plan isn't available right now.");
}

QString AppLocalizationsEn::freePlanStartFailed() const {
    return QStringLiteral("Couldn't start the free plan. Try again.");
}

// Onboarding: welcome, number reveal, number login and recovery screens.

QString AppLocalizationsEn::welcomeTagline() const {
    return QStringLiteral("Connect. Simple and secure.");
}

QString AppLocalizationsEn::createAccount() const {
    return QStringLiteral("Create new account");
}

QString AppLocalizationsEn::haveAccount() const {
    return QStringLiteral("I already have an account");
}

QString AppLocalizationsEn::telegramChannel() const {
    return QStringLiteral("Telegram channel");
}

QString AppLocalizationsEn::couldNotOpenChannel() const {
    return QStringLiteral("Couldn't open the channel.");
}

QString AppLocalizationsEn::revealTitle() const {
    return QStringLiteral("Your account number");
}

QString AppLocalizationsEn::copyAction() const {
    return QStringLiteral("Copy");
    // Account screen.
}

// Has the same words as accountNumberLabel() but is a separate method. Editing one leaves the
// other as it was, so both need the change if the term itself changes.
QString AppLocalizationsEn::accountNumberCaption() const {
    return QStringLiteral("Account number");
}

QString AppLocalizationsEn::showNumber() const {
    return QStringLiteral("Show number");
}

QString AppLocalizationsEn::hideNumber() const {
    return QStringLiteral("Hide number");
}

QString AppLocalizationsEn::copyNumber() const {
    return QStringLiteral("Copy number");
}

QString AppLocalizationsEn::copied() const {
    return QStringLiteral("Copied");
}

QString AppLocalizationsEn::revealQrName() const {
    return QStringLiteral("QR code of your account number");
}

// The compiler joins adjacent literals with nothing in between, so the space that ends the first
// piece is what separates the two sentences. The other texts split over several lines rely on the
// same trailing space; take care to keep it when wrapping the words anew.
QString AppLocalizationsEn::revealOnlyKey() const {
    return QStringLiteral(
        "It's your only key — we ask for no name or email, so nobody can remind you of it. "
        "Keep it somewhere safe.");
}

QString AppLocalizationsEn::revealRecoveryHint() const {
    return QStringLiteral("You can add a recovery email under Account if you want a safety net.");
}

QString AppLocalizationsEn::savedIt() const {
    return QStringLiteral("I saved it");
}

QString AppLocalizationsEn::loginTitle() const {
    return QStringLiteral("Enter your account number");
}

// The figure 16 is plain text and isn't derived from any constant. accountNumberHint() shows the
// same length as a pattern, so the two have to change together.
QString AppLocalizationsEn::loginIntro() const {
    return QStringLiteral("The 16-digit number the app generated when your account was created.");
}

QString AppLocalizationsEn::accountNumberLabel() const {
    return QStringLiteral("Account number");
}

// Four groups of four zeros, which make up the 16 digits that loginIntro() mentions. The spaces
// only show the grouping and aren't part of that count.
QString AppLocalizationsEn::accountNumberHint() const {
    return QStringLiteral("0000 0000 0000 0000");
}

QString AppLocalizationsEn::signIn() const {
    return QStringLiteral("Sign in");
}

QString AppLocalizationsEn::lostNumber() const {
    return QStringLiteral("Lost your number?");
}

QString AppLocalizationsEn::recoverTitle() const {
    return QStringLiteral("Recover your number");
}

QString AppLocalizationsEn::recoverIntro() const {
    return QStringLiteral(
        "If you linked a recovery email, we'll send you a code and give your account number "
        "back.");
}

QString AppLocalizationsEn::showQr() const {
    return QStringLiteral("Show QR");
}

QString AppLocalizationsEn::qrTitle() const {
    return QStringLiteral("Your number as a QR code");
}

// Quotes the label returned by haveAccount() word for word, but as typed text and not through a
// call. If that label changes, this sentence must be edited too, or it will send the user looking
// for a button that no longer has that name.
QString AppLocalizationsEn::qrHint() const {
    return QStringLiteral(
        "Scan it from another device after picking \"I already have an account\".");
}

QString AppLocalizationsEn::numberMissing() const {
    return QStringLiteral("This device doesn't have your account number saved.");
}

QString AppLocalizationsEn::recoverByEmail() const {
    return QStringLiteral("Recover it by email");
}

QString AppLocalizationsEn::statusLabel() const {
    return QStringLiteral("Status");
}

QString AppLocalizationsEn::statusActive() const {
    return QStringLiteral("Active");
}

QString AppLocalizationsEn::statusExpired() const {
    return QStringLiteral("Expired");
}

QString AppLocalizationsEn::statusInactive() const {
    return QStringLiteral("Inactive");
}

// The date is appended as the caller formatted it: "12 May" gives "Active until 12 May". Nothing
// follows it, so a date that ends in a period keeps just that one.
QString AppLocalizationsEn::activeUntil(const QString& date) const {
    return QStringLiteral("Active until ") + date;
}

// Speaks of time that has already run out. It's easily confused with "Expires today", the zero
// form in daysLeft(), which is for an account whose last day is still running.
QString AppLocalizationsEn::expiredToday() const {
    return QStringLiteral("Expired today");
}

QString AppLocalizationsEn::expiredSince(const QString& date) const {
    return QStringLiteral("Expired since ") + date;
}

// Gives plural() a third text besides singular and plural, so that the last day reads "Expires
// today" and not "0 days left". For other counts, 1 gives "1 day left" and 5 gives "5 days left".
QString AppLocalizationsEn::daysLeft(int days) const {
    return plural(days, u"%1 day left", u"%1 days left", u"Expires today");
}

QString AppLocalizationsEn::freePlanTitle() const {
    return QStringLiteral("Free plan");
}

QString AppLocalizationsEn::freePlanPeriodOver() const {
    return QStringLiteral("Period over · renew any time");
}

// Covers a free plan whose data ran out before its period did, so it names the day from which it
// can be renewed. freePlanPeriodOver() needs no date, because there the user can renew at once.
QString AppLocalizationsEn::freePlanUsedUp(const QString& date) const {
    return QStringLiteral("Data used up · you can renew on ") + date;
}

// Joins three ready-made texts: "300 MB", "1 GB" and "12 May" give "300 MB of 1 GB · until 12
// May". Units must be part of the first two, as none are added here.
QString AppLocalizationsEn::freePlanUsage(const QString& used, const QString& limit,
                                          const QString& date) const {
    return used + QStringLiteral(" of ") + limit + QStringLiteral(" · until ") + date;
}

QString AppLocalizationsEn::renew() const {
    return QStringLiteral("Renew");
}

QString AppLocalizationsEn::topUp() const {
    return QStringLiteral("Top up");
}

QString AppLocalizationsEn::redeemCode() const {
    return QStringLiteral("Redeem code");
}

// The 1 GB allowance is written into the text. freePlanGet() repeats the same sentence, so a
// different allowance means editing both.
QString AppLocalizationsEn::telegramOffer() const {
    return QStringLiteral("Get 1 GB free with Telegram");
}

QString AppLocalizationsEn::couldNotOpenBrowser() const {
    return QStringLiteral("Couldn't open the browser.");
}

QString AppLocalizationsEn::aboutHeading() const {
    return QStringLiteral("About");
}

QString AppLocalizationsEn::telegramChannelSubtitle() const {
    return QStringLiteral("New releases and service notices.");
}

QString AppLocalizationsEn::website() const {
    return QStringLiteral("Website");
}

QString AppLocalizationsEn::privacyPolicy() const {
    return QStringLiteral("Privacy policy");
}

QString AppLocalizationsEn::termsOfService() const {
    return QStringLiteral("Terms of service");
}

QString AppLocalizationsEn::couldNotOpenLink() const {
    return QStringLiteral("Couldn't open the link.");
}

QString AppLocalizationsEn::versionLabel() const {
    return QStringLiteral("Version");
}

QString AppLocalizationsEn::copyDiagnostics() const {
    return QStringLiteral("Copy diagnostics");
}

QString AppLocalizationsEn::diagnosticsCopied() const {
    return QStringLiteral("Diagnostics copied. Paste them into your message to support.");
}

QString AppLocalizationsEn::signOut() const {
    return QStringLiteral("Sign out");
}

QString AppLocalizationsEn::deleteAccount() const {
    return QStringLiteral("Delete account");
}

// Account settings and actions.

QString AppLocalizationsEn::recoveryLinked() const {
    return QStringLiteral("Linked");
}

QString AppLocalizationsEn::recoveryOptions() const {
    return QStringLiteral("Recovery email options");
}

// A single word that makes sense only where the surroundings already name the recovery email, as
// recoveryOptions() does. The same goes for removeEmail().
QString AppLocalizationsEn::changeEmail() const {
    return QStringLiteral("Change");
}

QString AppLocalizationsEn::removeEmail() const {
    return QStringLiteral("Remove");
}

QString AppLocalizationsEn::noRecoveryEmail() const {
    return QStringLiteral(
        "No recovery email: if you lose your number, nobody — not even us — can give it back");
}

// Prints both numbers unchecked: 2 and 5 give "2 of 5 in use", and a count above the limit would
// show as it is, such as "6 of 5 in use".
QString AppLocalizationsEn::devicesInUse(int count, int limit) const {
    return QString::number(count) + QStringLiteral(" of ") + QString::number(limit) +
           QStringLiteral(" in use");
}

QString AppLocalizationsEn::languageLabel() const {
    return QStringLiteral("Language");
}

QString AppLocalizationsEn::launchAtLogin() const {
    return QStringLiteral("Launch at login");
}

QString AppLocalizationsEn::connectAtStart() const {
    return QStringLiteral("Connect when the app starts");
}

QString AppLocalizationsEn::systemDefault() const {
    return QStringLiteral("System default");
}

QString AppLocalizationsEn::cancel() const {
    return QStringLiteral("Cancel");
}

QString AppLocalizationsEn::unlinkTitle() const {
    return QStringLiteral("Remove the recovery email?");
}

// Tells the user what happens to stored data, so it has to be kept in step with what unlinking
// really does. Note the difference from linkEmailIntro(): the account number is described as an
// encrypted copy, the email address as a mere fingerprint.
QString AppLocalizationsEn::unlinkMessage() const {
    return QStringLiteral(
        "We also delete our encrypted copy of your number: if you lose it, there will be no way to "
        "recover it.");
}

QString AppLocalizationsEn::signOutTitle() const {
    return QStringLiteral("Sign out?");
}

QString AppLocalizationsEn::signOutMessage() const {
    return QStringLiteral(
        "This device will forget your account number. Make sure you have it saved: it's the only "
        "way back in.");
}

QString AppLocalizationsEn::deleteTitle() const {
    return QStringLiteral("Delete your account?");
}

// Lists what is erased and names the one thing that outlives the account, the free plan's claim on
// a Telegram account. The 30 days are fixed text, so a change in the plan's length or in what gets
// deleted has to be carried over by hand.
QString AppLocalizationsEn::deleteMessage() const {
    return QStringLiteral(
        "Everything is erased immediately: the number, the time left, the recovery email, and the "
        "usage counters. This cannot be undone. If your free plan is running, its 30 days stay "
        "with your Telegram account — a new account can't claim it again until they end.");
}

QString AppLocalizationsEn::deleteForever() const {
    return QStringLiteral("Delete forever");
}

// Link email screen.

QString AppLocalizationsEn::linkEmailIntro() const {
    return QStringLiteral(
        "If you lose your number, this email can give it back. We store only a fingerprint of the "
        "address, never the address itself.");
}

// States outright that a code was sent, so it belongs where the app knows that to be true. The
// closing period is added here; the address should come without one.
QString AppLocalizationsEn::codeSentTo(const QString& address) const {
    return QStringLiteral("We sent a 6-digit code to ") + address + QStringLiteral(".");
}

QString AppLocalizationsEn::emailLabel() const {
    return QStringLiteral("Email");
}

QString AppLocalizationsEn::emailHint() const {
    return QStringLiteral("you@example.com");
}

QString AppLocalizationsEn::continueAction() const {
    return QStringLiteral("Continue");
}

QString AppLocalizationsEn::invalidEmail() const {
    return QStringLiteral("Invalid email");
}

QString AppLocalizationsEn::checkEmailTitle() const {
    return QStringLiteral("Check your email");
}

// Words the sending as a condition, so the screen doesn't confirm whether the address belongs to
// an account. Replacing it with codeSentTo() in the recovery flow would give that away.
QString AppLocalizationsEn::codeSentIf(const QString& address) const {
    return QStringLiteral("If ") + address +
           QStringLiteral(" is linked to an account, we sent it a 6-digit code.");
}

// The length of six is repeated as text here, in codeSentTo() and in codeSentIf(). All three have
// to agree with the codes that are really sent.
QString AppLocalizationsEn::codeHint() const {
    return QStringLiteral("6-digit code");
}

QString AppLocalizationsEn::verifyAction() const {
    return QStringLiteral("Verify");
}

QString AppLocalizationsEn::resendCode() const {
    return QStringLiteral("Resend code");
}

// 45 gives "Resend in 45s". Zero isn't treated apart and would read "Resend in 0s", so the caller
// should switch to resendCode() once the wait is over.
QString AppLocalizationsEn::resendIn(int seconds) const {
    return QStringLiteral("Resend in ") + QString::number(seconds) + QStringLiteral("s");
}

// Home screen, connect button and servers screen.

QString AppLocalizationsEn::statusDisconnected() const {
    return QStringLiteral("Disconnected");
}

QString AppLocalizationsEn::statusConnecting() const {
    return QStringLiteral("Connecting…");
}

QString AppLocalizationsEn::statusVerifying() const {
    return QStringLiteral("Verifying connection…");
}

QString AppLocalizationsEn::statusConnected() const {
    return QStringLiteral("Connected");
}

// Still opens with "Connected", because the tunnel is up and only traffic beyond it fails.
// statusError() is the text for a connection that failed as a whole.
QString AppLocalizationsEn::statusNoInternet() const {
    return QStringLiteral("Connected — no internet");
}

QString AppLocalizationsEn::statusDisconnecting() const {
    return QStringLiteral("Disconnecting…");
}

QString AppLocalizationsEn::statusError() const {
    return QStringLiteral("Connection error");
}

// Starts in lower case, as does disconnectAction(), unlike trayConnect() and trayDisconnect(),
// which are capitalised. The two pairs therefore can't stand in for each other without a visible
// change.
QString AppLocalizationsEn::connectAction() const {
    return QStringLiteral("connect");
}

QString AppLocalizationsEn::disconnectAction() const {
    return QStringLiteral("disconnect");
}

QString AppLocalizationsEn::serverRow() const {
    return QStringLiteral("Server");
}

QString AppLocalizationsEn::automaticServer() const {
    return QStringLiteral("Automatic");
}

QString AppLocalizationsEn::blockAds() const {
    return QStringLiteral("Block ads");
}

QString AppLocalizationsEn::reconnectToApply() const {
    return QStringLiteral("Reconnect to apply the change.");
}

QString AppLocalizationsEn::exitIpRow() const {
    return QStringLiteral("Exit IP");
}

QString AppLocalizationsEn::noNodesAvailable() const {
    return QStringLiteral("No servers are available right now. Please try again shortly.");
}

QString AppLocalizationsEn::deviceLimitReached() const {
    return QStringLiteral(
        "Your account reached its device limit. Free up a device to connect from here.");
}

// Names the program and where to put it, because the user can solve this one alone.
// tunnelConfigRefused() and tunnelStoppedUnexpectedly() can only suggest trying again or picking
// another server.
QString AppLocalizationsEn::tunnelProgramMissing() const {
    return QStringLiteral(
        "The service can't find the tunnel program (sing-box). Put it beside the service, then "
        "connect again.");
}

QString AppLocalizationsEn::tunnelConfigRefused() const {
    return QStringLiteral(
        "The service refused this connection's settings. Try again later or pick another server.");
}

QString AppLocalizationsEn::tunnelStoppedUnexpectedly() const {
    return QStringLiteral("The tunnel stopped unexpectedly. Connect again to retry.");
}

QString AppLocalizationsEn::serviceFailureDetail() const {
    return QStringLiteral("Details for support:");
}

// The command comes last with no period or quotes around it, so the user can copy it up to the end
// of the line without picking up characters that would break it.
QString AppLocalizationsEn::serviceNotRunningTerminal(const QString& command) const {
    return QStringLiteral(
               "The Zemora VPN service is not running. Install it once from a terminal: ") +
           command;
}

// Differs from serviceNotRunningTerminal() in asking for an elevated prompt, since the command is
// meant to be run with raised rights from the start. The caller chooses between them to suit the
// platform and passes the matching command.
QString AppLocalizationsEn::serviceNotRunningElevated(const QString& command) const {
    return QStringLiteral(
               "The Zemora VPN service is not running. Install it once from an elevated prompt: ") +
           command;
}

QString AppLocalizationsEn::manageDevices() const {
    return QStringLiteral("Manage devices");
}

QString AppLocalizationsEn::expiredTitle() const {
    return QStringLiteral("Your account isn't active");
}

QString AppLocalizationsEn::expiredBody() const {
    return QStringLiteral(
        "Top up with your account number or redeem a prepaid code to activate your service.");
}

QString AppLocalizationsEn::expiredTopUp() const {
    return QStringLiteral("Top up");
}

QString AppLocalizationsEn::expiredRedeemCode() const {
    return QStringLiteral("Redeem code");
}

QString AppLocalizationsEn::freePlanGet() const {
    return QStringLiteral("Get 1 GB free with Telegram");
}

QString AppLocalizationsEn::freePlanRenew() const {
    return QStringLiteral("Renew the free plan with Telegram");
}

// Offers two ways out, waiting until the date or adding time, and so fits a screen where the user
// can also pay. freePlanUsedUp() is the shorter line that mentions renewal alone.
QString AppLocalizationsEn::freePlanComeBack(const QString& date) const {
    return QStringLiteral("Free plan used up — come back on ") + date +
           QStringLiteral(" or add time.");
}

QString AppLocalizationsEn::emailLinked() const {
    return QStringLiteral("Recovery email linked");
}

// Devices screen.

QString AppLocalizationsEn::noDevicesYet() const {
    return QStringLiteral("No devices registered yet.");
}

QString AppLocalizationsEn::thisDeviceNotListed() const {
    return QStringLiteral(
        "This device isn't on the list — it doesn't hold a slot. Remove one and it will register "
        "on the next connect.");
}

QString AppLocalizationsEn::thisDevicePill() const {
    return QStringLiteral("This device");
}

// Both dates are inserted as given: "3 May" and "9 May" produce "Added 3 May · last seen 9 May".
// An empty second date would leave the text hanging after "last seen".
QString AppLocalizationsEn::deviceDates(const QString& created, const QString& seen) const {
    return QStringLiteral("Added ") + created + QStringLiteral(" · last seen ") + seen;
}

QString AppLocalizationsEn::removeDevice() const {
    return QStringLiteral("Remove");
}

QString AppLocalizationsEn::removeDeviceTitle() const {
    return QStringLiteral("Remove this device?");
}

// For removing the device the app is running on: the user is warned of a disconnect, and the next
// connect registers it again. removeOtherDeviceMessage() must be used for other devices, since it
// speaks of lost access on a machine that isn't at hand.
QString AppLocalizationsEn::removeThisDeviceMessage() const {
    return QStringLiteral(
        "This device will disconnect and register again the next time you connect.");
}

// Wraps the name in quotation marks so that a name of several words stands out from the sentence:
// Work laptop gives "Work laptop" will lose VPN access. Quotes inside the name are left alone.
QString AppLocalizationsEn::removeOtherDeviceMessage(const QString& name) const {
    return QStringLiteral("\"") + name +
           QStringLiteral("\" will lose VPN access. You can register it again later.");
}

// Redeem sheet.

QString AppLocalizationsEn::redeemTitle() const {
    return QStringLiteral("Redeem prepaid code");
}

QString AppLocalizationsEn::redeemHint() const {
    return QStringLiteral("XXXX-XXXX-XXXX-XXXX");
}

QString AppLocalizationsEn::redeemAction() const {
    return QStringLiteral("Redeem");
}

// Passes no zero text, unlike daysLeft(), because the message reports time that has just been
// added. 1 gives "1 month added to your account" and 3 gives "3 months added to your account".
QString AppLocalizationsEn::monthsAdded(int months) const {
    return plural(months, u"%1 month added to your account", u"%1 months added to your account");
}

// Free plan sheet.

QString AppLocalizationsEn::freePlanConfirmed() const {
    return QStringLiteral("Free plan active!");
}

// Reports a wait that ended without an answer, not a refusal: the plan may still be confirmed
// after the user finishes in Telegram. freePlanStartFailed() is the text for a real failure.
QString AppLocalizationsEn::freePlanTimedOut() const {
    return QStringLiteral("The bot hasn't confirmed yet. Come back once you finish in Telegram.");
}

QString AppLocalizationsEn::freePlanWaitingTitle() const {
    return QStringLiteral("Waiting for the bot…");
}

QString AppLocalizationsEn::freePlanWaitingBody() const {
    return QStringLiteral(
        "Tap Start in the Telegram chat. This screen updates by itself once the bot confirms.");
}

// Tray icon and desktop notifications.

QString AppLocalizationsEn::trayConnect() const {
    return QStringLiteral("Connect");
}

QString AppLocalizationsEn::trayDisconnect() const {
    return QStringLiteral("Disconnect");
}

QString AppLocalizationsEn::trayShowWindow() const {
    return QStringLiteral("Show window");
}

QString AppLocalizationsEn::trayQuit() const {
    return QStringLiteral("Quit");
}

// Expects a status that is already worded, such as the result of statusConnected(), which gives
// "Zemora VPN: Connected". The product name is typed out here and isn't taken from appTitle(), so
// a new name has to be entered in both.
QString AppLocalizationsEn::trayToolTip(const QString& status) const {
    return QStringLiteral("Zemora VPN: ") + status;
}

QString AppLocalizationsEn::keptInTrayTitle() const {
    return QStringLiteral("Zemora VPN is still running");
}

QString AppLocalizationsEn::keptInTrayBody() const {
    return QStringLiteral("The tunnel stays up. Open the window or quit from the tray icon.");
}

QString AppLocalizationsEn::connectedNotice(const QString& address) const {
    return QStringLiteral("Your exit IP is ") + address + QStringLiteral(".");
}
