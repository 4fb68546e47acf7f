#pragma once

#include <QObject>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <memory>

#include "app/resume_watcher.h"

class ActiveLocalizations;
class AppLog;
class StartupChoices;
class AppScope;
class Providers;
class QQuickWindow;

// The root of the app's views: it makes the objects the views share (the texts and the
// `App` singleton), loads the root view `ZemoraApp`, keeps the app's locale on the active
// texts, and refreshes the session each time the app comes back to the foreground.
class ZemoraAppHost : public QObject {
    Q_OBJECT

public:
    // `preferredLanguages`: the system's, most preferred first (BCP 47 tags). `log`: the app's
    // own log, which hears of the tunnel's stages and the session's changes; none in tests
    // that keep none.
    // `startup`: the choices of how the app starts with the session, shown on the account
    // screen; none where the run keeps none.
    ZemoraAppHost(Providers& providers, QStringList preferredLanguages, AppLog* log = nullptr,
                  StartupChoices* startup = nullptr, QObject* parent = nullptr);
    ~ZemoraAppHost() override;

    // Loads and shows the root view; false when it could not be created (the engine has
    // logged why).
    bool load();

    QQmlApplicationEngine& engine() { return engine_; }
    // The root view's window, once loaded.
    QQuickWindow* window() const;
    ActiveLocalizations& l10n() { return *l10n_; }

    // The window's height when it opens: its designed 800 pixels where the screen's free
    // height (without its panels) holds them with the title bar, else what it does hold, but
    // not below the window's least height. So it fits a 1366×768 screen with a panel.
    static int fittedHeight(int designed, int minimum, int availableHeight);
    // Room left for the title bar the desktop draws over the window.
    static constexpr int titleBarAllowance = 40;

private:
    void applyLocale();
    void logEvents(AppLog& log);

    Providers& providers_;
    std::unique_ptr<ActiveLocalizations> l10n_;
    std::unique_ptr<AppScope> scope_;
    ResumeWatcher resumeWatcher_;
    // Last, so that it goes first: the views hold the objects above until then.
    QQmlApplicationEngine engine_;
};
