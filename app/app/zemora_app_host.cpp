#include "app/zemora_app_host.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

#include "app/app_scope.h"
#include "app/milestones.h"
#include "app/tray_icon_image.h"
#include "core/theme.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/providers.h"
#include "state/session_notifier.h"

ZemoraAppHost::ZemoraAppHost(Providers& providers, QStringList preferredLanguages, QObject* parent)
    : QObject(parent),
      providers_(providers),
      l10n_(
          std::make_unique<ActiveLocalizations>(providers.locale(), std::move(preferredLanguages))),
      scope_(std::make_unique<AppScope>(providers, *l10n_)),
      resumeWatcher_([&providers] { providers.session().refreshInBackground(); }) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, &resumeWatcher_,
            &ResumeWatcher::applicationStateChanged);
    connect(l10n_.get(), &ActiveLocalizations::textsChanged, this, &ZemoraAppHost::applyLocale);
    applyLocale();
}

ZemoraAppHost::~ZemoraAppHost() = default;

bool ZemoraAppHost::load() {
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

int ZemoraAppHost::fittedHeight(int designed, int minimum, int availableHeight) {
    return std::max(minimum, std::min(designed, availableHeight - titleBarAllowance));
}

QQuickWindow* ZemoraAppHost::window() const {
    const QList<QObject*> roots = engine_.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void ZemoraAppHost::applyLocale() {
    // Controls and Qt's own formatting follow the app's language, not the system's.
    QLocale::setDefault(l10n_->locale());
    engine_.setUiLanguage(l10n_->languageCode());
}
