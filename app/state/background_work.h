#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

// The background work of a state holder: tasks it starts and does not await itself. Owning
// them here gives each an owner that tests (and the holder's own callers) can wait on
// through `settled`. A task whose owner is gone runs on to its end by itself; each task
// must check after its waits that its holder still exists.
class BackgroundWork {
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Keeps `task` until it has ended.
    void own(QCoro::Task<> task);

    // Ends once every task owned so far has ended, including tasks that they owned in turn
    // meanwhile. The owned tasks swallow their failures, so this never throws. Ends at once
    // if this object goes while it waits.
    QCoro::Task<> settled();

    bool idle();

private:
    void dropEnded();

    std::vector<QCoro::Task<>> tasks_;
    // Tells a waiting `settled` that this object is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Replaces `current` by `next` and calls `announce` when they differ: the one way every
// holder publishes a new state record.
template <typename State, typename Announce>
bool replaceState(State& current, const State& next, Announce&& announce) {
    if (current == next) {
        return false;
    }
    current = next;
    announce();
    return true;
}
