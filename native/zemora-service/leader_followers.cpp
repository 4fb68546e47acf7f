#include "leader_followers.h"

#include <thread>
#include <utility>

namespace zemora {

LeaderFollowers::LeaderFollowers(Take take, NoThread noThread, std::size_t maxIdle,
                                 std::chrono::milliseconds idleTime)
    : hub_(std::make_shared<Hub>()) {
    hub_->take = std::move(take);
    hub_->noThread = std::move(noThread);
    hub_->maxIdle = maxIdle;
    hub_->idleTime = idleTime;
}

LeaderFollowers::~LeaderFollowers() {
    stop();
}

void LeaderFollowers::start() {
    {
        const std::lock_guard lock(hub_->mutex);
        hub_->hasLeader = true;
        ++hub_->live;
    }
    try {
        std::thread(&LeaderFollowers::work, hub_, true).detach();
    } catch (...) {
        const std::lock_guard lock(hub_->mutex);
        hub_->hasLeader = false;
        --hub_->live;
        throw;
    }
}

void LeaderFollowers::stopTaking() {
    const std::lock_guard lock(hub_->mutex);
    hub_->stopped = true;
    hub_->changed.notify_all();
}

void LeaderFollowers::stop() {
    Take take;
    NoThread noThread;
    {
        std::unique_lock lock(hub_->mutex);
        hub_->stopped = true;
        hub_->changed.notify_all();
        hub_->changed.wait(lock, [&] { return hub_->turns == 0; });
        // Nobody calls them any more; what they hold (the listener's user) goes now, not with
        // the last thread.
        take = std::move(hub_->take);
        noThread = std::move(hub_->noThread);
    }
}

std::size_t LeaderFollowers::idleThreads() const {
    const std::lock_guard lock(hub_->mutex);
    return hub_->idle;
}

std::size_t LeaderFollowers::liveThreads() const {
    const std::lock_guard lock(hub_->mutex);
    return hub_->live;
}

void LeaderFollowers::work(std::shared_ptr<Hub> hub, bool leads) {
    for (;;) {
        if (!leads) {
            std::unique_lock lock(hub->mutex);
            if (!follow(*hub, lock)) {
                --hub->live;
                return;
            }
        }
        leads = false;
        Job job;
        if (!lead(hub, job)) {
            return;
        }
        try {
            job();
        } catch (...) {
            // A job's failure is its own; the thread stays usable.
        }
        job = nullptr;  // what the job owns (the connection) goes before the thread waits
    }
}

LeaderFollowers::Job LeaderFollowers::takeSafely(Hub& hub) {
    try {
        return hub.take();
    } catch (...) {
        return {};  // out of memory for one job: the leader goes on taking
    }
}

bool LeaderFollowers::lead(const std::shared_ptr<Hub>& hub, Job& job) {
    std::unique_lock lock(hub->mutex);
    for (;;) {
        if (hub->stopped) {
            hub->hasLeader = false;
            --hub->live;
            hub->changed.notify_all();
            return false;
        }
        ++hub->turns;
        lock.unlock();
        Job next = takeSafely(*hub);
        lock.lock();
        if (!next) {
            --hub->turns;
            continue;
        }
        if (hub->stopped) {
            // Taken before the taking ended: it is served, and nobody leads after it.
            hub->hasLeader = false;
        } else if (hub->idle > 0) {
            hub->hasLeader = false;
            hub->changed.notify_one();  // only followers wait on it while the pool runs
        } else {
            // Nobody waits to lead: a new thread starts as the leader. This turn stays
            // counted until then, so stop() cannot miss the new leader.
            ++hub->live;
            lock.unlock();
            try {
                std::thread(&LeaderFollowers::work, hub, true).detach();
            } catch (const std::exception& e) {
                // This thread keeps the lead, and the job is given up unrun.
                next = nullptr;
                lock.lock();
                --hub->live;
                lock.unlock();
                hub->noThread(e);
                lock.lock();
                --hub->turns;
                continue;
            }
            lock.lock();
        }
        --hub->turns;
        if (hub->stopped) {
            hub->changed.notify_all();  // stop() waits for the turns to end
        }
        job = std::move(next);
        return true;
    }
}

bool LeaderFollowers::follow(Hub& hub, std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (hub.stopped) {
            return false;
        }
        if (!hub.hasLeader) {
            hub.hasLeader = true;
            return true;
        }
        if (hub.idle >= hub.maxIdle) {
            return false;
        }
        ++hub.idle;
        const bool woke =
            hub.changed.wait_for(lock, hub.idleTime, [&] { return hub.stopped || !hub.hasLeader; });
        --hub.idle;
        if (!woke) {
            return false;  // idle too long while another thread led
        }
    }
}

}  // namespace zemora
