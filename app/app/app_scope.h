#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <memory>

class AppLog;
class BffClient;
class Clock;
class QJSEngine;
class QQmlEngine;

#include "app/startup_choices.h"
#include "components/snack_bar_messages.h"
#include "core/links_adaptor.h"
#include "l10n/active_localizations.h"
#include "router/app_router.h"
#include "state/async_value.h"
#include "state/locale_controller.h"
#include "state/session_notifier.h"
#include "state/update_notifier.h"
#include "state/vpn_notifier.h"

class Providers;

// What the views reach of the app: the state holders of the providers, the active texts
// and the website links. QML reads it as the singleton `App`; each holder is
// built by the providers the first time a view reads it. Every engine gets the scope its
// host attached to it (attachTo), so several app roots can live in one process.
class AppScope : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(SessionNotifier* session READ session CONSTANT)
    Q_PROPERTY(VpnNotifier* vpn READ vpn CONSTANT)
    Q_PROPERTY(LocaleController* locale READ locale CONSTANT)
    Q_PROPERTY(AppRouter* router READ router CONSTANT)
    Q_PROPERTY(UpdateNotifier* update READ update CONSTANT)
    Q_PROPERTY(ActiveLocalizations* l10n READ l10n CONSTANT)
    Q_PROPERTY(LinksAdaptor* links READ links CONSTANT)
    // The server locations and the app's version text ("1.0.3 (7)"); reading one starts its
    // fetch. The account's devices are watched through DevicesWatch, which lets them go.
    Q_PROPERTY(AsyncValueBase* servers READ servers CONSTANT)
    Q_PROPERTY(AsyncValueBase* appVersion READ appVersion CONSTANT)
    // The snack bar's messages, shown by the root view.
    Q_PROPERTY(SnackBarMessages* snackBar READ snackBar CONSTANT)
    // How the app starts with the session; none where the run keeps no such choices.
    Q_PROPERTY(StartupChoices* startup READ startup CONSTANT)

public:
    // `log`: the app's own log for support; none where a run keeps none (most tests).
    AppScope(Providers& providers, ActiveLocalizations& l10n, AppLog* log = nullptr,
             StartupChoices* startup = nullptr, QObject* parent = nullptr);
    ~AppScope() override;

    // Makes this scope the `App` singleton of `engine`; before the engine loads a view.
    void attachTo(QQmlEngine& engine);
    // The singleton's factory, called by the engine on first use.
    static AppScope* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // The scope attached to `engine`, for the view elements that act on the app; none when
    // the engine has none.
    static AppScope* of(QQmlEngine* engine);

    SessionNotifier* session() const;
    VpnNotifier* vpn() const;
    LocaleController* locale() const;
    AppRouter* router() const;
    UpdateNotifier* update() const;
    AsyncValueBase* servers() const;
    AsyncValueBase* appVersion() const;
    std::shared_ptr<AsyncValue<DevicesResponse>> devices() const;
    BffClient& backend() const;
    // The app's clock, for the views' waits (the recovery code's countdown).
    Clock& clock() const;
    ActiveLocalizations* l10n() const { return &l10n_; }
    LinksAdaptor* links() const { return links_.get(); }
    SnackBarMessages* snackBar() const { return snackBar_.get(); }
    AppLog* appLog() const { return log_; }
    StartupChoices* startup() const { return startup_; }
    // For the views' C++ helpers that need more than the properties above (the clock).
    Providers& providers() const { return providers_; }

private:
    Providers& providers_;
    ActiveLocalizations& l10n_;
    AppLog* log_;
    StartupChoices* startup_;
    std::unique_ptr<LinksAdaptor> links_;
    std::unique_ptr<SnackBarMessages> snackBar_ = std::make_unique<SnackBarMessages>();
};
