/*
 * Holds tasks until they end, dropping the ended ones on each call.
 */
#include "state/background_work.h"

#include <algorithm>

void BackgroundWork::own(QCoro::Task<> task) {
    dropEnded();
    if (!task.isReady()) {
        tasks_.push_back(std::move(task));
    }
}

bool BackgroundWork::idle() {
    dropEnded();
    return tasks_.empty();
}

QCoro::Task<> BackgroundWork::settled() {
    // Lives in the coroutine's frame, so it can be tested after a wait, before touching members of
    // an object that may be gone.
    const std::weak_ptr<int> alive = alive_;
    while (!alive.expired()) {
        dropEnded();
        if (tasks_.empty()) {
            co_return;
        }
        co_await tasks_.front();
    }
}

void BackgroundWork::dropEnded() {
    std::erase_if(tasks_, [](const QCoro::Task<>& task) { return task.isReady(); });
}
