/*
 * Derives what the home screen shows from the VPN state and the account, keeping no state of its
 * own. ConnectViewContent::of assembles the connect view and hands the error part to
 * ErrorBlockContent, which matches the error string against fixed codes, then the throttled
 * prefix, then the known service failures. ExpiredViewContent::of picks an offer from the free
 * plan and the given time.
 */
#include "screens/home_content.h"

#include "components/stage_groups.h"
#include "l10n/app_localizations.h"
#include "screens/service_failure_text.h"

namespace {

const QString noNodesCode = QStringLiteral("no_nodes_available");
const QString deviceLimitCode = QStringLiteral("device_limit_reached");
const QString throttledPrefix = QStringLiteral("throttled:");
constexpr int defaultWaitSeconds = 60;

}  // namespace

int ErrorBlockContent::throttledSeconds(const QString& error) {
    bool ok = false;
    // The prefix is cut off by length without checking that it is there; messageFor checks it
    // first. "throttled:45" gives 45 and "throttled:4x" gives 60, while "throttled:0" parses and
    // stays 0.
    const int seconds = QStringView(error).mid(throttledPrefix.size()).toInt(&ok, 10);
    return ok ? seconds : defaultWaitSeconds;
}

QString ErrorBlockContent::messageFor(const QString& error, const AppLocalizations& texts) {
    if (error == noNodesCode) {
        return texts.noNodesAvailable();
    }
    if (error == deviceLimitCode) {
        return texts.deviceLimitReached();
    }
    if (error.startsWith(throttledPrefix)) {
        return texts.waitAndRetry(throttledSeconds(error));
    }
    if (const auto service = ServiceFailureText::of(error, texts)) {
        return service->message;
    }
    return error;
}

QString ErrorBlockContent::detailFor(const QString& error, const AppLocalizations& texts) {
    const auto service = ServiceFailureText::of(error, texts);
    return service ? service->detail : QString();
}

ErrorBlockContent ErrorBlockContent::of(const VpnUiState& state, const AppLocalizations& texts) {
    ErrorBlockContent content;
    // An error text left in another stage is not shown. This return also guarantees that
    // state.error holds a value where it is dereferenced below.
    if (state.stage != VpnStage::error || !state.error) {
        return content;
    }
    content.shown = true;
    content.message = messageFor(*state.error, texts);
    content.detail = detailFor(*state.error, texts);
    content.manageDevices = *state.error == deviceLimitCode;
    return content;
}

QString ConnectViewContent::serverLabelOf(const std::optional<ServerInfo>& server,
                                          const AppLocalizations& texts) {
    if (!server) {
        return texts.automaticServer();
    }
    return server->flagEmoji() + QLatin1Char(' ') + server->city;
}

ConnectViewContent::Tap ConnectViewContent::tapIn(VpnStage stage) {
    // Tested before active, so a stage belonging to both groups would ignore the tap rather than
    // disconnect.
    if (StageGroups::busy(stage)) {
        return Tap::ignore;
    }
    return StageGroups::active(stage) ? Tap::disconnect : Tap::connect;
}

bool ConnectViewContent::adblockChangeNeedsReconnect(VpnStage stage) {
    return StageGroups::active(stage);
}

ConnectViewContent ConnectViewContent::of(const VpnUiState& state, const AppLocalizations& texts) {
    ConnectViewContent content;
    content.pill = StatusPillContent::of(state.stage, texts);
    const bool tunnelInPlay = StageGroups::active(state.stage) || StageGroups::busy(state.stage);
    content.serverLabel = serverLabelOf(tunnelInPlay ? state.tunnelServer : state.server, texts);
    // The flag includes has_value(), which is what makes the dereference on the next line valid.
    content.showExitIp = state.stage == VpnStage::connected && state.egressIp.has_value();
    content.exitIp = content.showExitIp ? *state.egressIp : QString();
    content.error = ErrorBlockContent::of(state, texts);
    return content;
}

bool homeEntitled(const SessionState& session) {
    return !session.me || session.me->entitled();
}

ExpiredViewContent ExpiredViewContent::of(const std::optional<Me>& me, const QDateTime& now,
                                          const AppLocalizations& texts) {
    ExpiredViewContent content;
    // An account that is not loaded and one without a free plan both become nullopt here, so both
    // are offered the claim.
    const std::optional<MeFreePlan> plan = me ? me->freePlan : std::nullopt;
    if (!plan) {
        content.offer = Offer::claim;
        content.offerLabel = texts.freePlanGet();
    } else if (plan->renewable(now)) {
        // Renewal is tested before exhaustion: a plan that is both used up and renewable gets the
        // button, not the come-back note. A plan that is neither keeps Offer::none with both texts
        // empty.
        content.offer = Offer::renew;
        content.offerLabel = texts.freePlanRenew();
    } else if (plan->exhausted(now)) {
        content.offer = Offer::comeBack;
        content.comeBackNote = texts.freePlanComeBack(texts.shortDate(plan->periodEnd));
    }
    return content;
}
