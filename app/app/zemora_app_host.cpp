/*
 * Ties the app's shared holders to the QML engine and its root window. The constructor sets up the
 * localizations, the scope, the refresh on resume and, when a log is given, the event lines;
 * load() then attaches the scope, loads the root QML file and fits the window to its screen.
 * Changes of language, session and VPN state arrive as signals for as long as the host lives.
 */
#include "app/zemora_app_host.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

#include "api/bff_client.h"
#include "app/app_scope.h"
#include "app/milestones.h"
#include "app/tray_icon_image.h"
#include "core/app_log.h"
#include "core/theme.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/app_version.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/vpn_notifier.h"

ZemoraAppHost::ZemoraAppHost(Providers& providers, QStringList preferredLanguages, AppLog* log,
                             StartupChoices* startup, QObject* parent)
    : QObject(parent),
      providers_(providers),
      l10n_(
          std::make_unique<ActiveLocalizations>(providers.locale(), std::move(preferredLanguages))),
      scope_(std::make_unique<AppScope>(providers, *l10n_, log, startup)),
      resumeWatcher_([&providers] { providers.session().refreshInBackground(); }) {
    // Uses qGuiApp, so the application object must exist before the host is made.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, &resumeWatcher_,
            &ResumeWatcher::applicationStateChanged);
    connect(l10n_.get(), &ActiveLocalizations::textsChanged, this, &ZemoraAppHost::applyLocale);
    // The signal only tells of later changes, so the language in force now is applied by hand.
    applyLocale();
    if (log) {
        logEvents(*log);
    }
}

void ZemoraAppHost::logEvents(AppLog& log) {
    log.write(QStringLiteral("app: started ") + appVersionText(appInfoOfThisBuild()));
    BffClient& client = providers_.bffClient();
    // The lambda keeps the last sign-in state between calls. It begins as false, so a first state
    // that is signed out writes nothing, and a later sign-in writes one line. The known secrets
    // are renewed on each change, before any line is written here.
    connect(&providers_.session(), &SessionNotifier::stateChanged, this,
            [&log, &client, signedIn = false](const SessionState& state) mutable {
                // The log never holds them, even where they show up in a library's message.
                log.scrubber().setKnownSecrets({client.token().value_or(QString()),
                                                client.accountNumber().value_or(QString())});
                if (state.authenticated != signedIn) {
                    signedIn = state.authenticated;
                    log.write(signedIn ? QStringLiteral("session: signed in")
                                       : QStringLiteral("session: signed out"));
                }
            });
    // `stage` begins empty, so the first state reported is logged whatever its stage; after that,
    // updates within the same stage write nothing.
    connect(&providers_.vpn(), &VpnNotifier::stateChanged, this,
            [&log, stage = std::optional<VpnStage>()](const VpnUiState& state) mutable {
                if (state.stage == stage) {
                    return;
                }
                stage = state.stage;
                QString line = QStringLiteral("vpn: ") + vpnStageName(state.stage);
                if (state.error) {
                    line += QStringLiteral(": ") + *state.error;
                }
                log.write(line);
            });
}

ZemoraAppHost::~ZemoraAppHost() = default;

bool ZemoraAppHost::load() {
    // Comes before the load, because QML objects such as SessionAction look up the scope through
    // their engine as soon as they are complete.
    scope_->attachTo(engine_);
    milestones::watchRouter(providers_.router());
    // The root window is made, then shown and drawn later by the event loop.
    connect(&engine_, &QQmlApplicationEngine::objectCreated, this, [](QObject* root) {
        if (auto* window = qobject_cast<QQuickWindow*>(root)) {
            milestones::watchWindow(*window);
        }
    });
    engine_.load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Zemora/ZemoraApp.qml")));
    QQuickWindow* root = window();
    // Null when the QML failed to load or its root object is not a window.
    if (!root) {
        return false;
    }
    // The installed icon of the desktop entry where there is one, else the brand mark drawn
    // here, in the brand's colour.
    root->setIcon(QIcon::fromTheme(QStringLiteral("zemora"),
                                   TrayIconImage::of(ZemoraTheme::darkScheme().primary)));
    if (const QScreen* screen = root->screen()) {
        root->setHeight(fittedHeight(root->height(), root->minimumHeight(),
                                     screen->availableGeometry().height()));
    }
    return true;
}

// The minimum wins over the screen. With 800 designed, a minimum of 480 and 700 left after the
// allowance, the result is 700; with only 400 left it is 480, taller than the space.
int ZemoraAppHost::fittedHeight(int designed, int minimum, int availableHeight) {
    return std::max(minimum, std::min(designed, availableHeight - titleBarAllowance));
}

// Gives null until load() has made the root object.
QQuickWindow* ZemoraAppHost::window() const {
    const QList<QObject*> roots = engine_.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void ZemoraAppHost::applyLocale() {
    // Controls and Qt's own formatting follow the app's language, not the system's.
    QLocale::setDefault(l10n_->locale());
    // Set after the default locale, so that QML bindings re-evaluated by the language change
    // already format with the new locale.
    engine_.setUiLanguage(l10n_->languageCode());
}
