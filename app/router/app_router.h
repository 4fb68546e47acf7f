#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "router/route_rules.h"
#include "state/session_state.h"

// The app's navigation: a stack of locations, each with the extra value it was opened with.
// Every navigation passes the global redirect (the session decides what may show) and the
// route's own redirect; `refresh` runs them again for the location on top whenever the
// session publishes a new state. The root view shows the stack in a StackView and follows
// the `navigated` signal.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app's providers")
    Q_PROPERTY(QString location READ location NOTIFY navigated)
    Q_PROPERTY(QVariant extra READ extra NOTIFY navigated)
    Q_PROPERTY(int depth READ depth NOTIFY navigated)
    // The screen on top has a back action: a location under it, or an onboarding screen's
    // way back (Routes::backFrom).
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY navigated)

public:
    enum class Change { Replaced, Pushed, Popped };
    Q_ENUM(Change)

    struct Entry {
        QString location;
        QVariant extra;
    };

    // Redirects in a row for one navigation; one more and the navigation is refused.
    static constexpr int maxRedirects = 5;

    using SessionReader = std::function<SessionState()>;
    using Redirect = std::function<std::optional<QString>(const SessionState&, const QString&)>;

    // Starts at "/" (after its redirect). The session is read at each navigation, not watched.
    explicit AppRouter(SessionReader session, Redirect redirect = Routes::globalRedirect,
                       QObject* parent = nullptr);

    QString location() const { return stack_.last().location; }
    QVariant extra() const { return stack_.last().extra; }
    int depth() const { return int(stack_.size()); }
    const QList<Entry>& stack() const { return stack_; }
    // How many times the session has changed since the router was made.

    // Replaces the whole stack. False when the location is unknown or its redirects loop;
    // the stack is then left as it was.
    Q_INVOKABLE bool go(const QString& location, const QVariant& extra = {});
    // Puts the location on top, so that going back returns to the current one.
    Q_INVOKABLE bool push(const QString& location, const QVariant& extra = {});
    // Goes back one location; false at the bottom of the stack.
    Q_INVOKABLE bool pop();
    bool canGoBack() const;
    // The back button and Escape: pops when there is a location underneath, else goes to the
    // onboarding screen's way back; false when there is neither.
    Q_INVOKABLE bool back();
    // The session changed: the location on top is checked again, and replaced when the
    // redirect now sends it elsewhere.
    void refresh();

signals:
    void navigated(AppRouter::Change change);
    // A new session state was looked at, whether or not the location changed.
    void refreshed();

private:
    // The location a navigation ends at after its redirects; none when it cannot be shown.
    std::optional<Entry> resolve(Entry target) const;

    SessionReader session_;
    Redirect redirect_;
    QList<Entry> stack_;
};
