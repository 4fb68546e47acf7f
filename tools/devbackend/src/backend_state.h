#pragma once

#include <cstddef>
#include <optional>

#include "account_store.h"
#include "clock.h"
#include "event_log.h"
#include "free_plan_claims.h"
#include "otp_store.h"
#include "override_queue.h"
#include "prepaid_codes.h"
#include "random_source.h"
#include "request_journal.h"
#include "server_catalog.h"
#include "tunnel_fake.h"
#include "update_publisher.h"

namespace zemora::devbackend {

struct BackendSettings {
    OtpSettings otp;
    // Published at start and after every reset; none leaves the update check at 404.
    std::optional<UpdateManifest> initialUpdate;
    std::size_t journalCapacity = 200;
};

// Everything the stand-in knows, all in memory. Each part guards itself; the routes reach
// them through this one object.
struct BackendState {
    BackendState(EventLog& eventLog, BackendSettings backendSettings);

    // Makes and prints the prepaid codes and publishes the configured update.
    void seed();
    // Forgets every account, code, queued answer, recorded request and tunnel fake and the
    // clock's offset, then seeds again.
    void reset();

    EventLog& log;
    const BackendSettings settings;
    Clock clock;
    RandomSource random;
    AccountStore accounts{random};
    OtpStore otps{random, settings.otp};
    PrepaidCodes prepaid{random};
    FreePlanClaims freePlanClaims{random};
    UpdatePublisher updates;
    ServerCatalog servers;
    OverrideQueue overrides;
    RequestJournal journal{settings.journalCapacity};
    TunnelFake tunnelFake;
};

// Logs what was published, for the person running the stand-in.
void logRelease(EventLog& log, const UpdateRelease& release);

}  // namespace zemora::devbackend
