/*
 * Keeps a stack of entries that is never empty and changes it only after the target has passed its
 * redirects. Going, pushing and refreshing all send their target through resolve, and a refused
 * target leaves the stack alone. Popping just drops the top entry and runs no redirects on the one
 * it uncovers. The stack is changed before navigated is emitted, so listeners read the new state.
 */
#include "router/app_router.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(routerLog, "zemora.router")
}

AppRouter::AppRouter(SessionReader session, Redirect redirect, QObject* parent)
    : QObject(parent), session_(std::move(session)), redirect_(std::move(redirect)) {
    // "/" always resolves for a state the app can be in; should a redirect rule ever refuse
    // it, the splash screen is still a safe first page.
    stack_.append(resolve({Routes::splash, {}}).value_or(Entry{Routes::splash, {}}));
}

std::optional<AppRouter::Entry> AppRouter::resolve(Entry target) const {
    const SessionState session = session_();
    // Each round checks one location, and a redirect starts another round with the same extra
    // value. With maxRedirects at 5, five redirects are followed and a sixth refuses the
    // navigation.
    for (int redirects = 0;; ++redirects) {
        if (!Routes::exists(target.location)) {
            qCWarning(routerLog) << "no route for" << target.location;
            return std::nullopt;
        }
        std::optional<QString> next = redirect_(session, target.location);
        // The route's own rule is asked only when the session's rule leaves the location alone.
        if (!next || *next == target.location) {
            next = Routes::routeRedirect(target.location, target.extra);
        }
        if (!next || *next == target.location) {
            return target;
        }
        if (redirects == maxRedirects) {
            qCWarning(routerLog) << "too many redirects, last to" << *next;
            return std::nullopt;
        }
        target.location = *next;
    }
}

bool AppRouter::go(const QString& location, const QVariant& extra) {
    const std::optional<Entry> resolved = resolve({location, extra});
    if (!resolved) {
        return false;
    }
    stack_ = {*resolved};
    emit navigated(Change::Replaced);
    return true;
}

bool AppRouter::push(const QString& location, const QVariant& extra) {
    const std::optional<Entry> resolved = resolve({location, extra});
    if (!resolved) {
        return false;
    }
    stack_.append(*resolved);
    emit navigated(Change::Pushed);
    return true;
}

bool AppRouter::pop() {
    // The last entry has to stay, because location() and extra() read the top without checking for
    // an empty stack.
    if (stack_.size() < 2) {
        return false;
    }
    stack_.removeLast();
    emit navigated(Change::Popped);
    return true;
}

bool AppRouter::canGoBack() const {
    return stack_.size() > 1 || Routes::backFrom(location()).has_value();
}

bool AppRouter::back() {
    if (pop()) {
        return true;
    }
    const std::optional<QString> target = Routes::backFrom(location());
    return target && go(*target);
}

void AppRouter::refresh() {
    emit refreshed();
    const std::optional<Entry> resolved = resolve(stack_.last());
    // An unchanged location keeps the whole stack; without this test every refresh would cut it
    // down to one entry.
    if (resolved && resolved->location != location()) {
        stack_ = {*resolved};
        emit navigated(Change::Replaced);
    }
}
