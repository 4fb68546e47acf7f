/*
 * Carries out the action that ConnectViewContent::tapIn picks for the given stage, so the tap rule
 * itself stays in one place.
 */
#include "screens/connect_tap.h"

#include "screens/home_content.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"

void ConnectTap::run(VpnStage stage, VpnNotifier& vpn, SessionNotifier* session) {
    switch (ConnectViewContent::tapIn(stage)) {
        case ConnectViewContent::Tap::ignore:
            break;
        case ConnectViewContent::Tap::disconnect:
            vpn.disconnectInBackground();
            break;
        case ConnectViewContent::Tap::connect:
            if (session) {
                session->refreshInBackground();
            }
            // Requested whatever comes of the refresh, since no result of it is read here.
            vpn.connectInBackground();
            break;
    }
}
