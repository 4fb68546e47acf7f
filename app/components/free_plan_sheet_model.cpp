/*
 * Ties one waiting object to each opening of a sheet and turns its phase into display content. The
 * clock and session must be set before start(), which otherwise does nothing. Phase changes lead
 * to recompute(), which rebuilds the content from the current phase and texts.
 */
#include "components/free_plan_sheet_model.h"

#include <QQmlEngine>

#include "app/app_scope.h"
#include "state/providers.h"
#include "state/session_notifier.h"

namespace {

// Kept out of a capturing lambda: the wait may be gone by the time the refresh ends.
QCoro::Task<> refreshWhileThere(QPointer<SessionNotifier> session) {
    if (session) {
        co_await session->refresh();
    }
}

}  // namespace

FreePlanSheetModel::FreePlanSheetModel(QObject* parent) : QObject(parent) {}

FreePlanSheetModel::~FreePlanSheetModel() = default;

void FreePlanSheetModel::setDependencies(Clock& clock, SessionNotifier& session) {
    clock_ = &clock;
    session_ = &session;
}

void FreePlanSheetModel::componentComplete() {
    // Dependencies set by hand beforehand win over the app scope's.
    if (clock_) {
        return;
    }
    if (AppScope* scope = AppScope::of(qmlEngine(this))) {
        setDependencies(scope->providers().clock(), scope->providers().session());
    }
}

void FreePlanSheetModel::setTexts(AppLocalizations* texts) {
    if (texts_ == texts) {
        return;
    }
    texts_ = texts;
    emit textsChanged();
    recompute();
}

void FreePlanSheetModel::start() {
    if (!clock_) {
        return;
    }
    // Each opening waits afresh; a wait left from an earlier opening ends with its object.
    const QPointer<SessionNotifier> watched = session_;
    // Assigning destroys the earlier wait, and its connections go with it.
    wait_ = std::make_unique<FreePlanWait>(
        *clock_, [watched] { return refreshWhileThere(watched); },
        [watched] {
            if (!watched) {
                return false;
            }
            const auto& me = watched->state().me;
            // A missing account or a missing plan counts as not active.
            return me && me->freePlan && me->freePlan->active;
        });
    connect(wait_.get(), &FreePlanWait::phaseChanged, this, &FreePlanSheetModel::recompute);
    connect(wait_.get(), &FreePlanWait::closeRequested, this, &FreePlanSheetModel::closeRequested);
    wait_->start();
    // A new wait begins in the waiting phase without signalling it, so content from an earlier
    // opening is replaced here.
    recompute();
}

void FreePlanSheetModel::stop() {
    if (wait_) {
        wait_->stop();
        // Stopping changes polling() but not the phase, so no phaseChanged would announce it.
        recompute();
    }
}

void FreePlanSheetModel::recompute() {
    content_ = texts_ ? FreePlanWaitContent::of(phase(), *texts_) : FreePlanWaitContent{};
    emit contentChanged();
}
