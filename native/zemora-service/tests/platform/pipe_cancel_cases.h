#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <future>
#include <ostream>
#include <span>
#include <string>

#include "platform/pipe_listener.h"

namespace zemora::platform {

// What the server's thread is doing on a connection when another thread cancels it. Shared
// by the listener tests of both platforms, which differ only in how their client talks.
enum class Blocked { InRead, InReadWithin, InWrite, NotYet };

struct CancelCase {
    const char* name;
    Blocked blocked;
};

// Names the row in test output instead of dumping its bytes.
inline void PrintTo(const CancelCase& row, std::ostream* out) {
    *out << row.name;
}

inline constexpr std::array kCancelCases{
    CancelCase{"ReadWaiting", Blocked::InRead},
    CancelCase{"ReadWithinWaiting", Blocked::InReadWithin},
    CancelCase{"WriteWaiting", Blocked::InWrite},
    CancelCase{"BytesWaitingBeforeAnyCall", Blocked::NotYet},
};

// Starts the row's call on another thread, true when it succeeds; none for NotYet. A write
// sends `overfill` bytes, more than the channel holds while the client reads nothing.
inline std::future<bool> startBlockedCall(PipeConnection& connection, Blocked blocked,
                                          std::span<char> buffer, std::size_t overfill) {
    using namespace std::chrono_literals;
    switch (blocked) {
        case Blocked::InRead:
            return std::async(std::launch::async, [&connection, buffer] {
                return connection.read(buffer).has_value();
            });
        case Blocked::InReadWithin:
            return std::async(std::launch::async, [&connection, buffer] {
                return connection.readWithin(buffer, 10min).has_value();
            });
        case Blocked::InWrite:
            return std::async(std::launch::async, [&connection, overfill] {
                return connection.writeAll(std::string(overfill, 'x')).has_value();
            });
        case Blocked::NotYet:
            break;
    }
    return {};
}

// Cancels the connection while the call under way (if any) waits, and checks that the call
// ends failing, that every later call fails, and that a second cancel changes nothing. Half
// a line is waiting on the connection: a cancelled read must neither return it nor report an
// end that would make it look like a last line.
inline void expectTheCancelEndsEveryCall(PipeConnection& connection, std::future<bool> underWay,
                                         std::span<char> buffer,
                                         std::chrono::milliseconds patience) {
    using namespace std::chrono_literals;
    if (underWay.valid()) {
        ASSERT_EQ(underWay.wait_for(100ms), std::future_status::timeout) << "nothing to wait for";
    }
    connection.cancel();
    if (underWay.valid()) {
        ASSERT_EQ(underWay.wait_for(patience), std::future_status::ready) << "the call still waits";
        EXPECT_FALSE(underWay.get());
    }
    const auto later = connection.read(buffer);
    EXPECT_FALSE(later) << "read " << (later ? *later : 0) << " bytes after the cancel";
    EXPECT_FALSE(connection.readWithin(buffer, 10s));
    EXPECT_FALSE(connection.writeAll("{}\n"));
    connection.cancel();  // a second time changes nothing
}

}  // namespace zemora::platform
