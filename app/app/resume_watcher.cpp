/*
 * Turns application state changes into one callback per return: a departure counts once there has
 * been an activation, so inactive, active, inactive, active calls onResumed_ once.
 */
#include "app/resume_watcher.h"

ResumeWatcher::ResumeWatcher(std::function<void()> onResumed, QObject* parent)
    : QObject(parent), onResumed_(std::move(onResumed)) {}

void ResumeWatcher::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) {
        leftForeground_ = wasActive_;
        return;
    }
    const bool resumed = wasActive_ && leftForeground_;
    wasActive_ = true;
    leftForeground_ = false;
    if (resumed) {
        onResumed_();
    }
}
