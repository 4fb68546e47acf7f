#include "app/app_scope.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "core/links_adaptor.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"

AppScope::AppScope(Providers& providers, ActiveLocalizations& l10n, QObject* parent)
    : QObject(parent),
      providers_(providers),
      l10n_(l10n),
      links_(std::make_unique<LinksAdaptor>(providers.config(), l10n)) {}

AppScope::~AppScope() = default;

namespace {
constexpr const char* scopeProperty = "zemoraAppScope";
}

void AppScope::attachTo(QQmlEngine& engine) {
    engine.setProperty(scopeProperty, QVariant::fromValue(this));
}

AppScope* AppScope::create(QQmlEngine* engine, QJSEngine*) {
    auto* scope = engine->property(scopeProperty).value<AppScope*>();
    if (scope) {
        // The host owns it; the engine must not delete it when it goes.
        QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
    }
    return scope;
}

AppScope* AppScope::of(const QObject* qmlObject) {
    QQmlEngine* engine = qmlEngine(qmlObject);
    return engine ? engine->property(scopeProperty).value<AppScope*>() : nullptr;
}

SessionNotifier* AppScope::session() const {
    return &providers_.session();
}

AppRouter* AppScope::router() const {
    return &providers_.router();
}

UpdateNotifier* AppScope::update() const {
    return &providers_.update();
}
