#pragma once

#include "router.h"

namespace zemora::devbackend {

// The website's pages the app opens in the browser, as plain stand-ins: "/topup" (which
// shows the account number the app put in the address's fragment), "/terms", "/privacy",
// the home page "/", and each of them in Spanish under "/es".
void installSiteRoutes(Router& router);

}  // namespace zemora::devbackend
