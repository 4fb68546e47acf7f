/*
 * Gives QML one object through which it reaches the notifiers, the router and the loaded values
 * held by Providers. attachTo stores the scope in a property of the engine, and `of` and `create`
 * read it back, so attachTo has to run before they are called. The getters forward to Providers
 * and keep no copies of their own.
 */
#include "app/app_scope.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "core/links_adaptor.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/locale_controller.h"
#include "state/providers.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"

AppScope::AppScope(Providers& providers, ActiveLocalizations& l10n, AppLog* log,
                   StartupChoices* startup, QObject* parent)
    : QObject(parent),
      providers_(providers),
      l10n_(l10n),
      log_(log),
      startup_(startup),
      links_(std::make_unique<LinksAdaptor>(providers.config(), l10n)) {}

// Defined where links_adaptor.h is included, because deleting the LinksAdaptor through its
// unique_ptr needs the complete type.
AppScope::~AppScope() = default;

namespace {
constexpr const char* scopeProperty = "zemoraAppScope";
}

void AppScope::attachTo(QQmlEngine& engine) {
    // The property holds a plain pointer and owns nothing, so it must not be read after the scope
    // is destroyed.
    engine.setProperty(scopeProperty, QVariant::fromValue(this));
}

AppScope* AppScope::of(QQmlEngine* engine) {
    // An engine without an attached scope yields an invalid QVariant, whose value is a null
    // pointer, the same result as for no engine.
    return engine ? engine->property(scopeProperty).value<AppScope*>() : nullptr;
}

AppScope* AppScope::create(QQmlEngine* engine, QJSEngine*) {
    auto* scope = of(engine);
    if (scope) {
        // The host owns it; the engine must not delete it when it goes.
        QJSEngine::setObjectOwnership(scope, QJSEngine::CppOwnership);
    }
    return scope;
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

VpnNotifier* AppScope::vpn() const {
    return &providers_.vpn();
}

LocaleController* AppScope::locale() const {
    return &providers_.locale();
}

// Each read calls watch() before the address is handed out, as appVersion() does too; devices()
// makes no such call.
AsyncValueBase* AppScope::servers() const {
    AsyncValue<QList<ServerInfo>>& servers = providers_.servers();
    servers.watch();
    return &servers;
}

AsyncValueBase* AppScope::appVersion() const {
    AsyncValue<QString>& version = providers_.appVersion();
    version.watch();
    return &version;
}

// The caller shares ownership here, so the value lives at least as long as the pointer is kept.
std::shared_ptr<AsyncValue<DevicesResponse>> AppScope::devices() const {
    return providers_.devices();
}

BffClient& AppScope::backend() const {
    return providers_.bffClient();
}

Clock& AppScope::clock() const {
    return providers_.clock();
}
