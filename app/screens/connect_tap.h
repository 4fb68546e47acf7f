#pragma once

#include "vpn/vpn_stage.h"

class SessionNotifier;
class VpnNotifier;

// What a tap on the connect button does, wherever it comes from (the home screen's button,
// the tray menu's Connect/Disconnect): by the stage shown, disconnect while a tunnel is up;
// else refresh the account status and connect, side by side; nothing while busy.
struct ConnectTap {
    // `session` may be none (no account status to refresh).
    static void run(VpnStage stage, VpnNotifier& vpn, SessionNotifier* session);
};
