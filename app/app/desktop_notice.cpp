/*
 * Turns the states before and after a change into the notice to show, or none. Both comparisons
 * look for a transition, so a repeated state stays silent, and a focused window silences both;
 * keptInTray has no such condition.
 */
#include "app/desktop_notice.h"

#include "l10n/app_localizations.h"
#include "screens/home_content.h"

namespace {

// The flag alone does not count: in phase none there is no offer.
bool mandatoryOffer(const UpdateUiState& state) {
    return state.mandatory && state.phase != UpdatePhase::none;
}

}  // namespace

std::optional<DesktopNotice> DesktopNotice::ofVpnChange(const VpnUiState& before,
                                                        const VpnUiState& after, bool windowFocused,
                                                        const AppLocalizations& texts) {
    // Only the stage is compared, so connected to connected with another exit IP raises nothing.
    if (windowFocused || before.stage == after.stage) {
        return std::nullopt;
    }
    if (after.stage == VpnStage::connected) {
        // Without an exit IP the title stands alone.
        return DesktopNotice{texts.statusConnected(),
                             after.egressIp ? texts.connectedNotice(*after.egressIp) : QString()};
    }
    if (after.stage == VpnStage::error) {
        // An error stage without a text shows no error block; the title says it all.
        return DesktopNotice{
            texts.statusError(),
            after.error ? ErrorBlockContent::messageFor(*after.error, texts) : QString()};
    }
    return std::nullopt;
}

std::optional<DesktopNotice> DesktopNotice::ofUpdateChange(const UpdateUiState& before,
                                                           const UpdateUiState& after,
                                                           bool windowFocused,
                                                           const AppLocalizations& texts) {
    // An optional offer that turns mandatory is announced; a later move between two phases other
    // than none, still mandatory, is not announced again.
    if (windowFocused || mandatoryOffer(before) || !mandatoryOffer(after)) {
        return std::nullopt;
    }
    return DesktopNotice{texts.updateAvailable(), texts.updateMandatory()};
}

DesktopNotice DesktopNotice::keptInTray(const AppLocalizations& texts) {
    return DesktopNotice{texts.keptInTrayTitle(), texts.keptInTrayBody()};
}
