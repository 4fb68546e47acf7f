#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "error.h"
#include "log.h"

namespace zemora {

// The service log's time stamp: RFC 3339 with whole seconds and the zone as a numeric
// offset ("2026-12-15T07:03:59+01:00"), or Z for UTC ("2026-12-15T07:03:59Z"). local is the local
// calendar time, offsetSeconds how far local time is ahead of UTC.
std::string rfc3339Stamp(const std::tm& local, long offsetSeconds);

// The stamp of a moment in this machine's local time.
std::string localRfc3339Stamp(std::chrono::system_clock::time_point when);

// One line of service.log: the stamp, a blank, the message, a line feed.
std::string fileLine(std::string_view stamp, std::string_view message);

// Appends bytes to a file, creating it readable by the service only; production takes
// platform::appendToPrivateFile.
using AppendFunction =
    std::function<Status(const std::filesystem::path& file, std::string_view bytes)>;

// The service host's log function: each message becomes one line appended to service.log in
// stateDir with one write, the file opened and closed for every line. When stateDir is an
// error the logger does nothing; a line that cannot be written is dropped without notice.
Logf makeFileLogf(const Result<std::filesystem::path>& stateDir, AppendFunction append,
                  std::function<std::string()> stamp);

}  // namespace zemora
