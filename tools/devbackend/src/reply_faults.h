#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zemora::devbackend {

// Broken or hostile answers that a test can order through /test/next ("fault"), to watch a
// client end each one in time and in bounded memory.
enum class ReplyFault {
    // A body without a length that never ends, sent as fast as the client takes it.
    endless,
    // A body with a length whose first bytes come and then nothing, for as long as the
    // client stays (at most kStallLimit).
    stall,
    // A body with a length of which half comes before the connection closes.
    cut,
    // A body with a length of kHugeBodyBytes (blanks, then "{}").
    hugeBody,
    // A header line of kHugeHeaderBytes before an empty body.
    hugeHeader,
};

inline constexpr std::size_t kHugeBodyBytes = 300u * 1024 * 1024;
inline constexpr std::size_t kHugeHeaderBytes = 16u * 1024 * 1024;
inline constexpr std::chrono::seconds kStallLimit{60};

std::optional<ReplyFault> replyFaultNamed(std::string_view name);
std::string_view replyFaultName(ReplyFault fault);

// Answers `res` (whose status and headers are already set) with the fault's body.
void answerWithFault(ReplyFault fault, httplib::Response& res, const std::string& contentType);

// Lets stalled and endless answers go, so that the server can stop.
void releaseFaultyAnswers();

}  // namespace zemora::devbackend
