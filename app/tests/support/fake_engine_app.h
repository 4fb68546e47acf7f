#pragma once

#include <QStringList>
#include <QUrl>
#include <memory>

#include "app/zemora_app_host.h"
#include "state/providers.h"
#include "support/app_window_probe.h"
#include "support/fake_vpn_engine.h"
#include "support/running_app.h"
#include "support/virtual_clock.h"

class SecureStore;

// Everything main() makes, with a store, clock and engine of the test's, pointed at the
// stand-in backend: the stages of the tunnel are whatever the test has the engine report.
struct FakeEngineApp : AppWindowProbe {
    FakeEngineApp(SecureStore& store, const QUrl& backend, const QStringList& languages)
        : providers(store, clock, RunningApp::configFor(backend),
                    [this] {
                        auto made = std::make_unique<FakeVpnEngine>();
                        engine = made.get();
                        return made;
                    }),
          host(providers, languages) {}

    VirtualClock clock;
    FakeVpnEngine* engine = nullptr;
    mutable Providers providers;
    mutable ZemoraAppHost host;

protected:
    ZemoraAppHost& appHost() const override { return host; }
};
