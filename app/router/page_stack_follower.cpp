/*
 * Gathers the router's navigations until the event loop turns, then emits the single change that
 * brings the shown pages up to date. While a flush is pending, keptDepth_ only shrinks, so it
 * marks how many bottom pages survived every step. Flushing compares that mark with the router's
 * final stack.
 */
#include "router/page_stack_follower.h"

#include <QTimer>
#include <algorithm>

PageStackFollower::Steps PageStackFollower::steps(int shownDepth, int keptDepth,
                                                  const QStringList& wanted) {
    const int kept = std::clamp(keptDepth, 0, std::min(shownDepth, int(wanted.size())));
    Steps steps;
    if (kept == 0) {
        steps.replaceAll = true;
        steps.push = wanted;
        return steps;
    }
    // With 3 pages shown, 2 kept and 3 wanted, one page is popped and the third location is
    // pushed.
    steps.pop = shownDepth - kept;
    steps.push = wanted.mid(kept);
    return steps;
}

PageStackFollower::PageStackFollower(QObject* parent) : QObject(parent) {}

void PageStackFollower::setRouter(AppRouter* router) {
    if (router_ == router) {
        return;
    }
    QObject::disconnect(connection_);
    router_ = router;
    if (router_) {
        connection_ =
            connect(router_, &AppRouter::navigated, this, &PageStackFollower::noteNavigation);
    }
    emit routerChanged();
}

QStringList PageStackFollower::wanted() const {
    QStringList locations;
    if (router_) {
        for (const AppRouter::Entry& entry : router_->stack()) {
            locations << entry.location;
        }
    }
    return locations;
}

void PageStackFollower::showNow() {
    pending_ = false;
    shown_.clear();
    keptDepth_ = 0;
    flush();
}

void PageStackFollower::noteNavigation(AppRouter::Change change) {
    if (!pending_) {
        pending_ = true;
        keptDepth_ = int(shown_.size());
        QTimer::singleShot(0, this, [this] {
            // showNow may have flushed in the meantime, which leaves nothing to do here.
            if (pending_) {
                flush();
            }
        });
    }
    const int depth = router_ ? router_->depth() : 0;
    switch (change) {
        case AppRouter::Change::Replaced:
            keptDepth_ = 0;
            break;
        case AppRouter::Change::Pushed:
            // The new top page is never a kept one. After a pop from 3 to 2 and a push back to 3,
            // this stays at 2, so the third page is rebuilt even if its location is the same.
            keptDepth_ = std::min(keptDepth_, depth - 1);
            break;
        case AppRouter::Change::Popped:
            keptDepth_ = std::min(keptDepth_, depth);
            break;
    }
}

void PageStackFollower::flush() {
    pending_ = false;
    const QStringList next = wanted();
    const Steps todo = steps(int(shown_.size()), keptDepth_, next);
    // The record is updated before the signal, so a navigation made by a listener counts from the
    // new pages.
    shown_ = next;
    keptDepth_ = int(shown_.size());
    if (todo.replaceAll || todo.pop > 0 || !todo.push.isEmpty()) {
        emit change(todo.replaceAll, todo.pop, todo.push);
    }
}
