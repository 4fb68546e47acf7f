/*
 * Tracks one list entry per Place and two counters, all guarded by one mutex that the registry
 * shares with its places. admit() adds an entry, evicting another if it must; the Place's methods
 * then move it from waiting to answering to replying and back, and leave() removes it. Eviction
 * only marks the entry Cancelled and moves it from held to leaving, so the newcomer is counted
 * before the evicted connection's Place is gone.
 */
#include "connection_registry.h"

#include <iterator>
#include <mutex>
#include <utility>

namespace zemora {

struct ConnectionRegistry::Shared {
    explicit Shared(std::size_t placeCount) : places(placeCount) {}

    const std::size_t places;
    std::mutex mutex;
    // A std::list, because each Place keeps an iterator to its entry, which must stay valid while
    // other entries come and go.
    std::list<Entry> entries;
    // Whenever the mutex is free, held + leaving equals entries.size().
    std::size_t held = 0;     // entries not cancelled
    std::size_t leaving = 0;  // cancelled entries whose Place still exists
    std::uint64_t nextTurn = 0;
};

namespace {

// The connection that began `doing` first, or none.
template <typename Entry>
Entry* firstDoing(std::list<Entry>& entries, typename Entry::Doing doing) {
    // List order is admission order, not waiting order, since an entry gets a new turn with each
    // wait or reply; hence the full scan. Of waiting entries with turns 7 and 4, the one with 4 is
    // returned.
    Entry* first = nullptr;
    for (auto& entry : entries) {
        if (entry.doing == doing && (first == nullptr || entry.turn < first->turn)) {
            first = &entry;
        }
    }
    return first;
}

}  // namespace

ConnectionRegistry::ConnectionRegistry(std::size_t places)
    : shared_(std::make_shared<Shared>(places)) {}

ConnectionRegistry::Admission ConnectionRegistry::admit(
    std::unique_ptr<platform::PipeConnection> connection) {
    Admission admission;
    {
        const std::lock_guard lock(shared_->mutex);
        auto& shared = *shared_;
        if (shared.held >= shared.places) {
            Entry* evicted = firstDoing(shared.entries, Entry::Doing::Waiting);
            if (evicted == nullptr) {
                evicted = firstDoing(shared.entries, Entry::Doing::Replying);
            }
            // Bounds the list at twice the places: with 64, at most 64 held and 64 leaving.
            if (evicted == nullptr || shared.leaving >= shared.places) {
                return admission;  // refused: the connection closes with this call, unlocked
            }
            evicted->doing = Entry::Doing::Cancelled;
            // Under the lock, so its Place cannot be leaving: the connection still exists.
            evicted->connection->cancel();
            --shared.held;
            ++shared.leaving;
            admission.evicted = true;
        }
        // The raw pointer stays valid when the unique_ptr moves into the Place below.
        shared.entries.push_back(Entry{.connection = connection.get(),
                                       .doing = Entry::Doing::Waiting,
                                       .turn = shared.nextTurn++});
        ++shared.held;
        admission.place.emplace(
            Place(shared_, std::prev(shared.entries.end()), std::move(connection)));
    }
    return admission;
}

ConnectionRegistry::Place::Place(std::shared_ptr<Shared> shared, std::list<Entry>::iterator entry,
                                 std::unique_ptr<platform::PipeConnection> connection)
    : shared_(std::move(shared)), entry_(entry), connection_(std::move(connection)) {}

ConnectionRegistry::Place::Place(Place&& other) noexcept
    : shared_(std::move(other.shared_)),
      entry_(other.entry_),
      connection_(std::move(other.connection_)) {}

ConnectionRegistry::Place& ConnectionRegistry::Place::operator=(Place&& other) noexcept {
    // Without this check a self-move would give up the place and close its own connection.
    if (this != &other) {
        leave();
        shared_ = std::move(other.shared_);
        entry_ = other.entry_;
        connection_ = std::move(other.connection_);
    }
    return *this;
}

ConnectionRegistry::Place::~Place() {
    leave();
}

void ConnectionRegistry::Place::leave() {
    // Null after a move, so a moved-from Place does not touch the entry its successor now owns.
    if (shared_) {
        const std::lock_guard lock(shared_->mutex);
        if (entry_->doing == Entry::Doing::Cancelled) {
            --shared_->leaving;
        } else {
            --shared_->held;
        }
        shared_->entries.erase(entry_);
    }
    // Only now, with the entry gone, may the connection close: nobody can cancel it any more.
    shared_.reset();
    connection_.reset();
}

void ConnectionRegistry::Place::waitingForLine() {
    const std::lock_guard lock(shared_->mutex);
    // A Cancelled entry must stay Cancelled, or leave() would lower held, which admit() has
    // already lowered for it, instead of leaving.
    if (entry_->doing == Entry::Doing::Answering || entry_->doing == Entry::Doing::Replying) {
        entry_->doing = Entry::Doing::Waiting;
        entry_->turn = shared_->nextTurn++;
    }
}

bool ConnectionRegistry::Place::answering() {
    const std::lock_guard lock(shared_->mutex);
    if (entry_->doing == Entry::Doing::Cancelled) {
        return false;
    }
    entry_->doing = Entry::Doing::Answering;
    return true;
}

void ConnectionRegistry::Place::replying() {
    const std::lock_guard lock(shared_->mutex);
    if (entry_->doing == Entry::Doing::Answering) {
        entry_->doing = Entry::Doing::Replying;
        // A fresh turn, so that replies are ordered by their own start and not by the wait before
        // them.
        entry_->turn = shared_->nextTurn++;
    }
}

}  // namespace zemora
