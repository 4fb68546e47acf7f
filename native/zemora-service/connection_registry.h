#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>

#include "platform/pipe_listener.h"

namespace zemora {

// The places of the connections served at once, and what each connection is doing: waiting
// for (the rest of) a request line, being answered, or having its reply written. A client
// that arrives while every place is taken gets the place of the connection that has waited
// longest for its line, which is cancelled (its own thread then sees its read fail and
// closes it). The app sends its line as soon as it connects, so clients that connect and
// stay silent, however many, cannot keep it out.
//
// When no connection waits for a line, the one whose reply has been on its way longest is
// cancelled instead: a reply is written only as fast as the client reads it, and a client
// that sends requests and never reads the replies would otherwise hold its place for ever.
// The app reads each reply as it comes, so its own are written in an instant and are the
// newest. Connections whose request is being worked on (between a complete line and its
// reply) keep their places; when all of them are, the newcomer is refused.
//
// A connection waits from its admission until its first line is complete, and again from
// the first read after each answer until the next line is complete; a line already received
// whole is not waited for. Cancelled connections hold no place while their threads close
// them, but only as many as there are places may be on their way out at once: beyond that,
// newcomers are refused, so threads and descriptors stay bounded even when the cancelled are
// slow to go.
//
// Thread-safe. The registry owns each admitted connection through its Place and cancels it
// only under its lock, which the Place takes to leave before it destroys the connection: a
// connection is never cancelled once its destruction has begun.
class ConnectionRegistry {
    struct Shared;
    struct Entry {
        enum class Doing { Waiting, Answering, Replying, Cancelled };

        platform::PipeConnection* connection;
        Doing doing = Doing::Waiting;
        // Orders the beginnings of the waits and of the replies: the lowest began first.
        std::uint64_t turn = 0;
    };

public:
    // One admitted connection's place; leaving it (destroying the Place) closes the
    // connection. Move-only.
    class Place {
    public:
        Place(Place&& other) noexcept;
        Place& operator=(Place&& other) noexcept;
        ~Place();

        platform::PipeConnection& connection() const { return *connection_; }

        // The connection is about to read for a request line it does not have whole: it may
        // be cancelled from now on. A wait already under way keeps its beginning.
        void waitingForLine();
        // Its request line is complete and is about to be answered: it is not cancelled until
        // it waits again. False when it was cancelled before, and the line must be dropped
        // unanswered (the newcomer has its place).
        bool answering();
        // Its reply is about to be written: if no connection waits for a line when a newcomer
        // needs a place, the connection whose reply began first is cancelled, which makes a
        // write blocked on a client that does not read fail.
        void replying();

    private:
        friend class ConnectionRegistry;
        Place(std::shared_ptr<Shared> shared, std::list<Entry>::iterator entry,
              std::unique_ptr<platform::PipeConnection> connection);
        void leave();

        std::shared_ptr<Shared> shared_;
        std::list<Entry>::iterator entry_;
        std::unique_ptr<platform::PipeConnection> connection_;
    };

    struct Admission {
        // Empty when the newcomer was refused; its connection is closed by then.
        std::optional<Place> place;
        // A waiting connection was cancelled to make room.
        bool evicted = false;
    };

    explicit ConnectionRegistry(std::size_t places);

    // Gives connection a place, where it waits for its first line; see above for a full
    // registry.
    Admission admit(std::unique_ptr<platform::PipeConnection> connection);

private:
    // Shared with the places, which may outlive the registry.
    std::shared_ptr<Shared> shared_;
};

}  // namespace zemora
