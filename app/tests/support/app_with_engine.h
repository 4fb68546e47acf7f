#pragma once

#include <QStringList>
#include <QUrl>
#include <memory>
#include <type_traits>

#include "app/zemora_app_host.h"
#include "state/providers.h"
#include "support/app_window_probe.h"
#include "support/memory_secure_store.h"
#include "support/running_app.h"
#include "support/virtual_clock.h"

// Everything main() makes, with a store, a clock and a VPN engine of the test's (`Engine`,
// made with the store when it takes one), pointed at the stand-in backend; its window is
// worked through the probe.
template <typename Engine>
struct AppWithEngine : AppWindowProbe {
    // `log`: the app's own log, as main() keeps one; none by default.
    AppWithEngine(MemorySecureStore& store, const QUrl& backend, const QStringList& languages,
                  AppLog* log = nullptr, StartupChoices* startup = nullptr)
        : providers(store, clock, RunningApp::configFor(backend),
                    [this, &store] {
                        auto made = makeEngine(store);
                        engine = made.get();
                        return made;
                    }),
          host(providers, languages, log, startup) {}

    VirtualClock clock;
    // Made when the app first reaches for its engine.
    Engine* engine = nullptr;
    mutable Providers providers;
    mutable ZemoraAppHost host;

protected:
    ZemoraAppHost& appHost() const override { return host; }

private:
    static std::unique_ptr<Engine> makeEngine(MemorySecureStore& store) {
        if constexpr (std::is_constructible_v<Engine, MemorySecureStore&>) {
            return std::make_unique<Engine>(store);
        } else {
            return std::make_unique<Engine>();
        }
    }
};
