/*
 * Sends deliberately broken replies and converts between each fault and its name. For most faults
 * answerWithFault only installs a content provider, which the HTTP library calls while it writes
 * the reply, passing the offset reached so far. The providers keep no state of their own: the
 * offset tells them what to send next, and the shared `released` flag makes the long-running ones
 * give up.
 */
#include "reply_faults.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace zemora::devbackend {

namespace {

// Pieces of this size let the huge and endless bodies go out from small buffers instead of being
// built whole in memory.
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kStalledLength = 4096;
constexpr std::size_t kCutLength = 4096;
constexpr std::chrono::milliseconds kStallStep{50};

// Atomic because providers read it while another thread may set it. Nothing here sets it back, so
// endless, stalled and huge-body answers ordered after the release end early too.
std::atomic<bool> released{false};

const std::string& blanks() {
    static const std::string piece(kPiece, ' ');
    return piece;
}

// Fills the piece exactly, as 65,536 is a multiple of the two bytes of "0,". Sent over and over
// after the opening "[", it forms a JSON array that never closes.
const std::string& zeros() {
    static const std::string piece = [] {
        std::string text;
        while (text.size() + 2 <= kPiece) {
            text += "0,";
        }
        return text;
    }();
    return piece;
}

}  // namespace

// Compares with replyFaultName, so the spellings live in one place; a new fault must also join
// this list, or its name will give nullopt.
std::optional<ReplyFault> replyFaultNamed(std::string_view name) {
    for (ReplyFault fault : {ReplyFault::endless, ReplyFault::stall, ReplyFault::cut,
                             ReplyFault::hugeBody, ReplyFault::hugeHeader}) {
        if (replyFaultName(fault) == name) {
            return fault;
        }
    }
    return std::nullopt;
}

std::string_view replyFaultName(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::endless:
            return "endless";
        case ReplyFault::stall:
            return "stall";
        case ReplyFault::cut:
            return "cut";
        case ReplyFault::hugeBody:
            return "huge-body";
        case ReplyFault::hugeHeader:
            return "huge-header";
    }
    return "endless";
}

void releaseFaultyAnswers() {
    released.store(true);
}

void answerWithFault(ReplyFault fault, httplib::Response& res, const std::string& contentType) {
    const std::string type = contentType.empty() ? "application/json" : contentType;
    switch (fault) {
        case ReplyFault::endless:
            res.set_chunked_content_provider(type, [](std::size_t offset, httplib::DataSink& sink) {
                if (released.load()) {
                    return false;
                }
                // A write fails once the client has hung up.
                return offset == 0 ? sink.write("[", 1)
                                   : sink.write(zeros().data(), zeros().size());
            });
            return;
        case ReplyFault::stall:
            res.set_content_provider(
                kStalledLength, type, [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        return sink.write("{\"status\":", 10);
                    }
                    // The 10 bytes sent so far are fewer than the 4096 promised, so the client
                    // keeps waiting. Sleeping in 50 ms steps lets this thread notice a release
                    // soon instead of after the full limit.
                    const auto until = std::chrono::steady_clock::now() + kStallLimit;
                    while (!released.load() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(kStallStep);
                    }
                    return false;
                });
            return;
        case ReplyFault::cut:
            res.set_content_provider(kCutLength, type,
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The first call sends 2048 of the 4096 bytes announced;
                                         // the second arrives with offset 2048 and stops there.
                                         if (offset >= kCutLength / 2) {
                                             return false;  // closes the connection
                                         }
                                         return sink.write(blanks().data(), kCutLength / 2);
                                     });
            return;
        case ReplyFault::hugeBody:
            res.set_content_provider(
                kHugeBodyBytes, type,
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (released.load()) {
                        return false;
                    }
                    // The length passed in is what remains of the body, so the minimum keeps the
                    // last write from overrunning it.
                    const std::size_t piece = std::min(length, kPiece);
                    // 300 MiB is 4800 pieces of 64 KiB, so a body sent in full pieces reaches this
                    // at offset 314,507,264.
                    if (offset + piece == kHugeBodyBytes) {
                        // Read whole, the body is a valid, empty JSON object.
                        std::string last(piece, ' ');
                        last.replace(piece - 2, 2, "{}");
                        return sink.write(last.data(), last.size());
                    }
                    return sink.write(blanks().data(), piece);
                });
            return;
        case ReplyFault::hugeHeader:
            res.set_header("X-Padding", std::string(kHugeHeaderBytes, 'a'));
            res.set_content("{}", type);
            return;
    }
}

}  // namespace zemora::devbackend
