#include "connection_registry.h"

#include <iterator>
#include <mutex>
#include <utility>

namespace zemora {

struct ConnectionRegistry::Shared {
    explicit Shared(std::size_t placeCount) : places(placeCount) {}

    const std::size_t places;
    std::mutex mutex;
    std::list<Entry> entries;
    std::size_t held = 0;     // entries not cancelled
    std::size_t leaving = 0;  // cancelled entries whose Place still exists
    std::uint64_t nextWaitTurn = 0;
};

ConnectionRegistry::ConnectionRegistry(std::size_t places)
    : shared_(std::make_shared<Shared>(places)) {}

ConnectionRegistry::Admission ConnectionRegistry::admit(
    std::unique_ptr<platform::PipeConnection> connection) {
    Admission admission;
    {
        const std::lock_guard lock(shared_->mutex);
        auto& shared = *shared_;
        if (shared.held >= shared.places) {
            Entry* longest = nullptr;
            for (auto& entry : shared.entries) {
                if (entry.doing == Entry::Doing::Waiting &&
                    (longest == nullptr || entry.waitTurn < longest->waitTurn)) {
                    longest = &entry;
                }
            }
            if (longest == nullptr || shared.leaving >= shared.places) {
                return admission;  // refused: the connection closes with this call, unlocked
            }
            longest->doing = Entry::Doing::Cancelled;
            // Under the lock, so its Place cannot be leaving: the connection still exists.
            longest->connection->cancel();
            --shared.held;
            ++shared.leaving;
            admission.evicted = true;
        }
        shared.entries.push_back(Entry{.connection = connection.get(),
                                       .doing = Entry::Doing::Waiting,
                                       .waitTurn = shared.nextWaitTurn++});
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
    if (entry_->doing == Entry::Doing::Answering) {
        entry_->doing = Entry::Doing::Waiting;
        entry_->waitTurn = shared_->nextWaitTurn++;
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

}  // namespace zemora
